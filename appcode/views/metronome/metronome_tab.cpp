#include "appcode/views/metronome/metronome_tab.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QTouchEvent>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "appcode/const.h"
#include "appcode/utils/clickers/base.h"
#include "appcode/utils/clickers/visual.h"
#include "appcode/utils/decorators.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "appcode/utils/misc.h"
#include "appcode/views/metronome/footswitch_commands.h"
#include "appcode/views/metronome/popup_training.h"
#include "appcode/views/metronome/stepping.h"
#include "appcode/views/metronome/training.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/flashing_point.h"
#include "appcode/widgets/small_widgets.h"

namespace rvx {

namespace {
const QColor kWhite = QColor::fromRgbF(1, 1, 1, 1);
const QColor kRed = QColor::fromRgbF(1, 0, 0, 1);

long long saturate(double value) {
    constexpr double lo = static_cast<double>(std::numeric_limits<int>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<int>::max());
    if (std::isnan(value)) return MetronomeConst::MINIMUM_TEMPO;
    return static_cast<long long>(std::clamp(value, lo, hi));
}
}  // namespace

MetronomeTabbedPanelItem::MetronomeTabbedPanelItem(QWidget* parent)
    : QWidget(parent),
      current_tempo_(MetronomeConst::DEFAULT_TEMPO),
      count_to_(MetronomeConst::DEFAULT_COUNT),
      division_(MetronomeConst::DEFAULT_DIVISION),
      clicks_params_(MetronomeConst::get_initial_click_order()),
      hold_(this),
      tap_(this, [this](double tempo) { set_current_tempo(saturate(tempo)); },
           [this] {
               if (auto* b = ids_.button_metronome_tap_tempo) {
                   TextStyle style = b->text_style();
                   style.color = tap_.series_open() ? kRed : kWhite;
                   b->set_text_style(style);
               }
           }),
      favorites_(song_queries, [this] { return build_name_for_favorite(current_tempo_, clicks_params_); },
                 [this](bool on) {
                     if (ids_.button_metronome_favorite) ids_.button_metronome_favorite->set_enabled(on);
                 }) {
    build_layout();
    connect(this, &MetronomeTabbedPanelItem::current_tempo_changed, this, &MetronomeTabbedPanelItem::on_current_tempo,
            Qt::DirectConnection);
    connect(this, &MetronomeTabbedPanelItem::clicks_params_changed, this, &MetronomeTabbedPanelItem::on_clicks_params,
            Qt::DirectConnection);
    connect(this, &MetronomeTabbedPanelItem::division_changed, this, &MetronomeTabbedPanelItem::on_division,
            Qt::DirectConnection);
    // Every finger lifted while the tab is shown ends a hold, whichever widget it lands on.
    qApp->installEventFilter(this);
}

MetronomeTabbedPanelItem::~MetronomeTabbedPanelItem() {
    qApp->removeEventFilter(this);
    delete training_popup_.data();
}

void MetronomeTabbedPanelItem::build_layout() {
    setObjectName(QStringLiteral("metronome_tab"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::ButtonText, Qt::white);
    pal.setColor(QPalette::Button, QColor(60, 60, 60));
    setPalette(pal);

    auto* content = new QVBoxLayout(this);
    content->setSpacing(static_cast<int>(dp(12)));
    const int pad = static_cast<int>(dp(4));
    content->setContentsMargins(pad, pad, pad, pad);

    auto* dots = new QWidget(this);
    dots->setObjectName(QStringLiteral("layout_metronome_flashing_points"));
    auto* dots_layout = new QHBoxLayout(dots);
    dots_layout->setContentsMargins(0, 0, 0, 0);
    dots_layout->setSpacing(0);
    ids_.layout_metronome_flashing_points = dots;
    content->addWidget(dots, 20);

    auto* value_row = new QWidget(this);
    auto* row = new QHBoxLayout(value_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(static_cast<int>(dp(2)));
    auto make_key = [&](const QString& text) {
        auto* key = new Button(text, value_row);
        key->set_text_style({.font_size = dp(50)});
        key->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        key->setFocusPolicy(Qt::NoFocus);
        return key;
    };
    ids_.button_minus = make_key(QStringLiteral("-"));
    ids_.button_minus->setObjectName(QStringLiteral("button_metronome_minus"));
    ids_.button_minus->bind_press([this] { button_minus(); });
    ids_.button_minus->bind_release([this] { stop_hold_button(); });

    auto* area = new MetronomeCentralArea(value_row);
    area->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    ids_.central_area = area;
    auto* count = new TriangleButton(true);
    count->setObjectName(QStringLiteral("label_metronome_current_count_to"));
    count->set_text(QString::number(count_to_));
    count->set_mode(QStringLiteral("count_to"));
    auto* division = new TriangleButton(false);
    division->setObjectName(QStringLiteral("label_metronome_current_division"));
    division->set_text(get_division_label());
    division->set_mode(QStringLiteral("division"));
    for (TriangleButton* t : {count, division}) {
        t->set_group(QStringLiteral("metronome_radio"));
        t->set_w_root(this);
        area->add_triangle(t);
    }
    auto* tempo = new LabelMetronomeTempo(this);
    tempo->setObjectName(QStringLiteral("label_metronome_current_tempo"));
    tempo->set_text(QString::number(current_tempo_));
    tempo->set_group(QStringLiteral("metronome_radio"));
    tempo->set_mode(QStringLiteral("tempo"));
    tempo->set_enabled(true);
    area->set_tempo_display(tempo);
    ids_.label_metronome_current_count_to = count;
    ids_.label_metronome_current_division = division;
    ids_.label_metronome_current_tempo = tempo;

    ids_.button_plus = make_key(QStringLiteral("+"));
    ids_.button_plus->setObjectName(QStringLiteral("button_metronome_plus"));
    ids_.button_plus->bind_press([this] { button_plus(); });
    ids_.button_plus->bind_release([this] { stop_hold_button(); });
    row->addWidget(ids_.button_minus, 25);
    row->addWidget(area, 50);
    row->addWidget(ids_.button_plus, 25);
    content->addWidget(value_row, 57);

    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("layout_metronome_footer"));
    ids_.layout_metronome_footer = footer;
    auto* foot = new QHBoxLayout(footer);
    foot->setContentsMargins(0, 0, 0, 0);
    foot->setSpacing(static_cast<int>(dp(12)));
    auto toggle = [&](const char* id, const QString& off, const QString& on, const char* label) {
        auto* b = new SymbolLabelToggleButton({{off, kWhite}, {on, kRed}}, QString(), footer);
        b->setObjectName(QString::fromUtf8(id));
        b->setFocusPolicy(Qt::NoFocus);
        b->bind_label(QString::fromUtf8(label));
        return b;
    };
    ids_.button_metronome_lock = toggle("button_metronome_lock", Icon::lock, Icon::lock, "lock");
    ids_.button_metronome_tap_tempo = new SymbolLabelButton(Icon::tap_tempo, QString(), footer);
    ids_.button_metronome_tap_tempo->setObjectName(QStringLiteral("button_metronome_tap_tempo"));
    ids_.button_metronome_tap_tempo->setFocusPolicy(Qt::NoFocus);
    ids_.button_metronome_tap_tempo->bind_label(QStringLiteral("tap tempo"));
    ids_.button_metronome_favorite = toggle("button_metronome_favorite", Icon::star, Icon::star, "favorite");
    ids_.button_metronome_change_by =
        toggle("button_metronome_change_by", QStringLiteral("±1"), QStringLiteral("±5"), "change by");
    ids_.button_metronome_play_pause = toggle("button_metronome_play_pause", Icon::play, Icon::pause, "play");
    ids_.button_metronome_lock->bind_release([this] { lock_toggle(); });
    ids_.button_metronome_tap_tempo->bind_release([this] { tap_tempo_button(); });
    ids_.button_metronome_favorite->bind_release([this] { toggle_favorite(); });
    ids_.button_metronome_change_by->bind_release([this] { change_by_toggle(); });
    // Play acts on the press: the click starts when the finger touches.
    ids_.button_metronome_play_pause->bind_press([this] { play_pause(); });
    foot->addWidget(ids_.button_metronome_lock);
    foot->addWidget(ids_.button_metronome_tap_tempo);
    foot->addWidget(ids_.button_metronome_favorite);
    foot->addWidget(ids_.button_metronome_change_by);
    foot->addWidget(new Spacer(footer), 1);
    foot->addWidget(ids_.button_metronome_play_pause);
    content->addWidget(footer, 23);
}

// ---- Tab protocol -----------------------------------------------------------------------------------
void MetronomeTabbedPanelItem::bind_engine_and_beats() {
    if (!app_) return;
    audio_clicker_ = app_->AudioClickerClass;
    app_->set_visual_clicker(std::make_shared<VisualClicker>(this));
}

void MetronomeTabbedPanelItem::init() {
    ids_.label_metronome_current_tempo->update_view();
    if (initialized_) {
        debug_print("already initialized");
        bind_engine_and_beats();
        set_taptempo_precision();
        return;
    }
    app_ = MainApp::get_running_app();
    bind_engine_and_beats();
    favorites_.init();
    set_taptempo_precision();
    training_popup_ = new PopupConfigureTrainingMode(this);
    // The footswitch dispatch runs these on the main thread, in message order.
    command_mapping_ = build_command_mapping({[this] { play_pause(); }, [this] { button_minus(); },
                                             [this] { button_plus(); }, [this] { stop_hold_button(); },
                                             [this] { tap_tempo_button(); }});
    draw_flashing_points();
    initialized_ = true;
}

void MetronomeTabbedPanelItem::play_pause(std::optional<bool> force_stop) {
    play_ = force_stop.value_or(false) ? false : !play_;
    if (play_) {
        if (auto e = engine()) {
            e->start(current_tempo_, clicks_params_, division_);
            // An engine whose output does not play must not leave the tab "playing" in silence;
            // the engine itself tells the user why.
            if (!e->output_ok()) {
                play_ = false;
                e->stop();
            }
        }
    } else {
        draw_flashing_points();
        if (auto e = engine()) e->stop();
    }
    ids_.button_metronome_play_pause->set_enabled(play_);
    debug_print("play:", play_);
    emit play_changed(play_);
}

void MetronomeTabbedPanelItem::lock_toggle() {
    locked_ = !locked_;
    if (MainApp* app = app_ ? app_ : MainApp::get_running_app()) {
        app->set_screen_locked(locked_);
        app->lock_caller = this;
    }
    ids_.button_metronome_lock->set_enabled(locked_);
    emit locked_changed(locked_);
}

// ---- Properties -------------------------------------------------------------------------------------
void MetronomeTabbedPanelItem::set_current_tempo(long long value) {
    const int v = clamp_tempo(value);
    if (v == current_tempo_) return;
    current_tempo_ = v;
    emit current_tempo_changed(v);
}

void MetronomeTabbedPanelItem::set_count_to(long long value) {
    const int v = clamp_count(value);
    if (v == count_to_) return;
    count_to_ = v;
    emit count_to_changed(v);
}

void MetronomeTabbedPanelItem::set_division(int value) {
    if (!is_allowed_division(value))
        throw std::invalid_argument("division " + std::to_string(value) + " is not one of 3, 4, 6, 8, 12, 16");
    if (value == division_) return;
    division_ = value;
    emit division_changed(value);
}

void MetronomeTabbedPanelItem::set_clicks_params(const std::vector<int>& value) {
    if (value.empty() || static_cast<int>(value.size()) > MetronomeConst::MAXIMUM_COUNT)
        throw std::invalid_argument("a click pattern has 1 to 12 beats");
    for (int s : value)
        if (s < 0 || s > 3) throw std::invalid_argument("a click strength is 0 to 3");
    if (value == clicks_params_) return;
    clicks_params_ = value;
    emit clicks_params_changed();
}

void MetronomeTabbedPanelItem::set_clicks_params_item(int index, int strength) {
    if (index < 0 || index >= static_cast<int>(clicks_params_.size()))
        throw std::out_of_range("no beat " + std::to_string(index));
    if (strength < 0 || strength > 3) throw std::invalid_argument("a click strength is 0 to 3");
    clicks_params_[static_cast<std::size_t>(index)] = strength;
    emit clicks_params_changed();
}

void MetronomeTabbedPanelItem::set_mode(const QString& value) {
    if (value != "tempo" && value != "count_to" && value != "division")
        throw std::invalid_argument("mode " + value.toStdString() + " is not tempo, count_to or division");
    if (value == mode_) return;
    mode_ = value;
    emit mode_changed(value);
}

QString MetronomeTabbedPanelItem::get_division_label() const {
    const std::string* label = MetronomeConst::division_label(division_);
    return label ? QString::fromStdString(*label) : QString();
}

void MetronomeTabbedPanelItem::on_current_tempo(int value) {
    ids_.label_metronome_current_tempo->set_text(QString::number(value));
    ids_.label_metronome_current_tempo->on_set_new_value(value);
    favorites_._check_is_in_favorite();
    if (auto e = engine()) e->set_bpm(value);
}

void MetronomeTabbedPanelItem::on_clicks_params() {
    draw_flashing_points();
    ids_.label_metronome_current_count_to->set_text(QString::number(clicks_params_.size()));
    set_count_to(static_cast<long long>(clicks_params_.size()));
    favorites_._check_is_in_favorite();
    if (auto e = engine()) e->set_clicks(clicks_params_);
}

void MetronomeTabbedPanelItem::on_division() {
    favorites_._check_is_in_favorite();
    ids_.label_metronome_current_division->set_text(get_division_label());
    if (auto e = engine()) e->set_division(division_);
}

// ---- Beat dots --------------------------------------------------------------------------------------
void MetronomeTabbedPanelItem::draw_flashing_points() {
    run_on_main_thread(this, [this] { _draw_flashing_points_now(); });
}

void MetronomeTabbedPanelItem::_draw_flashing_points_now() {
    QWidget* row = ids_.layout_metronome_flashing_points;
    for (FlashingPointLabel* dot : FlashingPointLabel::row_dots(row)) {
        dot->hide();
        dot->setParent(nullptr);  // out of the row (and its layout) at once
        dot->deleteLater();
    }
    auto* layout = static_cast<QHBoxLayout*>(row->layout());
    for (int i = 0; i < count_to_ && i < static_cast<int>(clicks_params_.size()); ++i)
        layout->addWidget(new FlashingPointLabel(clicks_params_[static_cast<std::size_t>(i)], this, i, true, row), 1);
}

// ---- Stepping ---------------------------------------------------------------------------------------
void MetronomeTabbedPanelItem::button_minus() {
    hold_.press();
    if (mode_ == "count_to") {
        less_count();
    } else if (mode_ == "division") {
        less_division();
    } else {
        less_tempo();
        hold_.schedule_start([this] { less_tempo(); });
    }
}

void MetronomeTabbedPanelItem::button_plus() {
    hold_.press();
    if (mode_ == "count_to") {
        more_count();
    } else if (mode_ == "division") {
        more_division();
    } else {
        more_tempo();
        hold_.schedule_start([this] { more_tempo(); });
    }
}

void MetronomeTabbedPanelItem::stop_hold_button() { hold_.stop_hold_button(); }

void MetronomeTabbedPanelItem::change_by_toggle() {
    auto* toggle = ids_.button_metronome_change_by;
    toggle->set_enabled(!toggle->enabled());
    change_by_ = toggle->enabled() ? 5 : 1;
}

void MetronomeTabbedPanelItem::less_count() {
    if (auto v = rvx::less_count(clicks_params_)) set_clicks_params(*v);
}
void MetronomeTabbedPanelItem::more_count() {
    if (auto v = rvx::more_count(clicks_params_)) set_clicks_params(*v);
}
void MetronomeTabbedPanelItem::less_division() {
    if (auto v = rvx::less_division(division_)) set_division(*v);
}
void MetronomeTabbedPanelItem::more_division() {
    if (auto v = rvx::more_division(division_)) set_division(*v);
}
void MetronomeTabbedPanelItem::less_tempo() { set_current_tempo(static_cast<long long>(current_tempo_) - change_by_); }
void MetronomeTabbedPanelItem::more_tempo() { set_current_tempo(static_cast<long long>(current_tempo_) + change_by_); }

// ---- Tap tempo, favourites, training ------------------------------------------------------------------
void MetronomeTabbedPanelItem::tap_tempo_button() { tap_.tap_tempo_button(); }

void MetronomeTabbedPanelItem::set_taptempo_precision() {
    tap_.set_taptempo_precision(get_preference("precise_tap_tempo").value_or(false));
}

void MetronomeTabbedPanelItem::toggle_favorite() {
    Json data = Json::object();
    data["name"] = build_name_for_favorite(current_tempo_, clicks_params_);
    data["tempo_normal"] = current_tempo_;
    data["tempo_concert"] = current_tempo_;
    data["count_to"] = count_to_;
    data["click_order"] = clicks_params_;
    data["division"] = MetronomeConst::DEFAULT_DIVISION;
    favorites_.toggle_favorite(std::move(data));
}

PopupConfigureTrainingMode* MetronomeTabbedPanelItem::training_popup() const { return training_popup_.data(); }

void MetronomeTabbedPanelItem::set_random_click() {
    run_on_main_thread(this, [this] { set_clicks_params(random_click_pattern(training_random_generator())); });
}

// ---- Touch-ups ----------------------------------------------------------------------------------------
bool MetronomeTabbedPanelItem::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && isVisible() && (w == this || isAncestorOf(w))) stop_hold_button();
            break;
        }
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel: {
            if (!isVisible()) break;
            bool ours = false;
            if (auto* win = qobject_cast<QWindow*>(watched)) ours = window()->windowHandle() == win;
            else if (auto* w = qobject_cast<QWidget*>(watched)) ours = w == this || isAncestorOf(w);
            if (!ours) break;
            bool lifted = event->type() != QEvent::TouchUpdate;
            for (const QEventPoint& p : static_cast<QTouchEvent*>(event)->points())
                if (p.state() == QEventPoint::Released) lifted = true;
            if (lifted) stop_hold_button();
            break;
        }
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace rvx
