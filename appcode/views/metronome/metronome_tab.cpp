/*
 * Builds the metronome tab and keeps its widgets, favourite star and click engine in step with the
 * metre state. Keys, pedals, taps and the dial change metre_ through setters; its signals then run
 * the on_... handlers, which update labels, recheck the favourite and pass the value to the engine
 * if there is one. The minus and plus keys act on whichever setting mode_ selects, and only tempo
 * steps repeat while held. Widgets are built in the constructor, before the signals are connected,
 * so the handlers can use them without null checks.
 */
#include "appcode/views/metronome/metronome_tab.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "appcode/const.h"
#include "appcode/utils/clickers/base.h"
#include "appcode/utils/decorators.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "appcode/utils/misc.h"
#include "appcode/views/metronome/footswitch_commands.h"
#include "appcode/views/metronome/popup_training.h"
#include "appcode/views/metronome/stepping.h"
#include "appcode/views/metronome/training.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/small_widgets.h"
#include "appcode/widgets/touch.h"

namespace rvx {

namespace {

// Makes a tapped tempo fit to convert to an integer. Casting NaN or an out-of-range double is
// undefined behaviour, and std::clamp would let NaN through, so NaN is caught first and becomes
// the minimum tempo. An infinite value ends at the int limit, whereas 120.7 is merely cut to 120.
long long saturate(double value) {
    constexpr double lo = static_cast<double>(std::numeric_limits<int>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<int>::max());
    if (std::isnan(value)) return MetronomeConst::MINIMUM_TEMPO;
    return static_cast<long long>(std::clamp(value, lo, hi));
}
}  // namespace

MetronomeTabbedPanelItem::MetronomeTabbedPanelItem(QWidget* parent)
    : PlayingTab(parent),
      hold_(this),
      tap_(this, [this](double tempo) { set_current_tempo(saturate(tempo)); },
           [this] {
               // The pointer is tested because this callback is handed over before build_layout()
               // has created the button.
               if (auto* b = ids_.button_metronome_tap_tempo) {
                   // A copy of the current style with only the colour changed, so the button's
                   // font settings survive.
                   TextStyle style = b->text_style();
                   style.color = tap_.series_open() ? kRed : kWhite;
                   b->set_text_style(style);
               }
           }),
      favorites_(song_queries, [this] { return build_name_for_favorite(current_tempo(), metre_.clicks_params()); },
                 [this](bool on) {
                     if (ids_.button_metronome_favorite) ids_.button_metronome_favorite->set_enabled(on);
                 }) {
    build_layout();
    using Self = MetronomeTabbedPanelItem;
    // Direct connections run each handler inside the emitting call, so labels and engine are up to
    // date before the setter returns to its caller.
    connect(&metre_, &MetreState::current_tempo_changed, this, &Self::on_current_tempo, Qt::DirectConnection);
    connect(&metre_, &MetreState::clicks_params_changed, this, &Self::on_clicks_params, Qt::DirectConnection);
    connect(&metre_, &MetreState::division_changed, this, &Self::on_division, Qt::DirectConnection);
    // After the tab's own handlers: whoever listens to the tab hears of a change it has acted on.
    metre_.forward_changes(this, &Self::current_tempo_changed, &Self::count_to_changed, &Self::division_changed,
                           &Self::clicks_params_changed);
    // Every finger lifted while the tab is shown ends a hold, whichever widget it lands on.
    qApp->installEventFilter(this);
}

MetronomeTabbedPanelItem::~MetronomeTabbedPanelItem() {
    // Taken off first, so that no application event reaches the filter while the tab is being torn
    // down.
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

    // The stretch factors 20, 57 and 23 of the three rows add up to 100, so they read as
    // percentages of the height left after margins and spacing.
    auto* dots = new BeatDotRow(this, this);
    dots->setObjectName(QStringLiteral("layout_metronome_flashing_points"));
    ids_.layout_metronome_flashing_points = dots;
    content->addWidget(dots, 20);

    auto* value_row = new QWidget(this);
    auto* row = new QHBoxLayout(value_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(static_cast<int>(dp(2)));
    auto make_key = [&](const QString& text) {
        auto* key = new Button(text, value_row);
        key->set_text_style({.font_size = dp(50)});
        // With the Ignored policy the text's own width has no say, and the 25:50:25 stretch alone
        // divides the row.
        key->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        key->setFocusPolicy(Qt::NoFocus);
        return key;
    };
    ids_.button_minus = make_key(QStringLiteral("-"));
    ids_.button_minus->setObjectName(QStringLiteral("button_metronome_minus"));
    // Press and release belong together: the press steps and may arm a repeat, and the release
    // ends it. A press without its release would leave the repeat running.
    ids_.button_minus->bind_press([this] { button_minus(); });
    ids_.button_minus->bind_release([this] { stop_hold_button(); });

    auto* area = new MetronomeCentralArea(value_row);
    area->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    ids_.central_area = area;
    auto* count = new TriangleButton(true);
    count->setObjectName(QStringLiteral("label_metronome_current_count_to"));
    count->set_text(QString::number(count_to()));
    count->set_mode(QStringLiteral("count_to"));
    auto* division = new TriangleButton(false);
    division->setObjectName(QStringLiteral("label_metronome_current_division"));
    division->set_text(get_division_label());
    division->set_mode(QStringLiteral("division"));
    // These two and the tempo display below share one group name, and each carries the mode string
    // that set_mode() accepts for its setting.
    for (TriangleButton* t : {count, division}) {
        t->set_group(QStringLiteral("metronome_radio"));
        t->set_w_root(this);
        area->add_triangle(t);
    }
    auto* tempo = new LabelMetronomeTempo(this);
    tempo->setObjectName(QStringLiteral("label_metronome_current_tempo"));
    tempo->set_text(QString::number(current_tempo()));
    tempo->set_group(QStringLiteral("metronome_radio"));
    tempo->set_mode(QStringLiteral("tempo"));
    // Tempo starts as the highlighted selector.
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
    ids_.layout_metronome_footer = footer;
    QHBoxLayout* foot = footer_row(footer, "layout_metronome_footer");
    auto toggle = [&](const char* id, const QString& off, const QString& on, const char* label) {
        // White is the off colour and red the on colour for both toggles. The star keeps the same
        // icon in either state, while the step button also changes its text from ±1 to ±5.
        return footer_button(new SymbolLabelToggleButton({{off, kWhite}, {on, kRed}}, QString(), footer), id, label);
    };
    ids_.button_metronome_lock = make_lock_button(footer, "button_metronome_lock");
    ids_.button_metronome_tap_tempo =
        footer_button(new SymbolLabelButton(Icon::tap_tempo, QString(), footer), "button_metronome_tap_tempo", "tap tempo");
    ids_.button_metronome_favorite = toggle("button_metronome_favorite", Icon::star, Icon::star, "favorite");
    ids_.button_metronome_change_by =
        toggle("button_metronome_change_by", QStringLiteral("±1"), QStringLiteral("±5"), "change by");
    ids_.button_metronome_play_pause = make_play_button(footer, "button_metronome_play_pause");
    ids_.button_metronome_tap_tempo->bind_release([this] { tap_tempo_button(); });
    ids_.button_metronome_favorite->bind_release([this] { toggle_favorite(); });
    ids_.button_metronome_change_by->bind_release([this] { change_by_toggle(); });
    foot->addWidget(ids_.button_metronome_lock);
    foot->addWidget(ids_.button_metronome_tap_tempo);
    foot->addWidget(ids_.button_metronome_favorite);
    foot->addWidget(ids_.button_metronome_change_by);
    foot->addWidget(new Spacer(footer), 1);
    foot->addWidget(ids_.button_metronome_play_pause);
    content->addWidget(footer, 23);
}

// ---- Tab protocol -----------------------------------------------------------------------------------
void MetronomeTabbedPanelItem::renew_on_show() {
    ids_.label_metronome_current_tempo->update_view();
    set_taptempo_precision();
}

void MetronomeTabbedPanelItem::build_once() {
    // Loading the favourites can switch the star on through the callback, which needs the button
    // that the constructor has already built.
    favorites_.init();
    training_popup_ = new PopupConfigureTrainingMode(this);
    // The footswitch dispatch runs these on the main thread, in message order.
    command_mapping_ = build_command_mapping({[this] { play_pause(); }, [this] { button_minus(); },
                                             [this] { button_plus(); }, [this] { stop_hold_button(); },
                                             [this] { tap_tempo_button(); }});
    draw_flashing_points();
}

// ---- Properties -------------------------------------------------------------------------------------
QWidget* MetronomeTabbedPanelItem::beat_dot_row() const { return ids_.layout_metronome_flashing_points; }

void MetronomeTabbedPanelItem::set_clicks_params(const std::vector<int>& value) {
    // Checked before anything is stored: if the check throws, metre_ and everything that follows
    // from it stay as they were.
    MetreState::check_clicks_params(value);
    metre_.set_clicks_params(value);
}

// An unknown mode throws before anything changes, and setting the present mode again emits
// nothing. The field is assigned before the signal, so a listener that reads the mode gets the new
// one.
void MetronomeTabbedPanelItem::set_mode(const QString& value) {
    if (value != "tempo" && value != "count_to" && value != "division")
        throw std::invalid_argument("mode " + value.toStdString() + " is not tempo, count_to or division");
    if (value == mode_) return;
    mode_ = value;
    emit mode_changed(value);
}

QString MetronomeTabbedPanelItem::get_division_label() const { return division_label_text(division()); }

void MetronomeTabbedPanelItem::on_current_tempo(int value) {
    ids_.label_metronome_current_tempo->set_text(QString::number(value));
    // Brings the dial's private value into line, so after a key press or a tap the next turn
    // starts from the new tempo. The label hands the same whole number back to
    // set_current_tempo(), so a setter that signalled an unchanged value would recurse here.
    ids_.label_metronome_current_tempo->on_set_new_value(value);
    favorites_._check_is_in_favorite();
    // The engine is fetched on each change and may be absent, in which case the new tempo lives
    // only in the metre state.
    if (auto e = engine()) e->set_bpm(value);
}

void MetronomeTabbedPanelItem::on_clicks_params() {
    const std::vector<int>& clicks = metre_.clicks_params();
    draw_flashing_points();
    ids_.label_metronome_current_count_to->set_text(QString::number(clicks.size()));
    // The count is derived from the pattern's length, so a pattern of three clicks sets it to 3.
    // Callers change the pattern and let the count follow.
    metre_.set_count_to(static_cast<long long>(clicks.size()));
    // The clicks are part of the favourite's name, so a new pattern can switch the star on or off.
    favorites_._check_is_in_favorite();
    if (auto e = engine()) e->set_clicks(clicks);
}

void MetronomeTabbedPanelItem::on_division() {
    favorites_._check_is_in_favorite();
    ids_.label_metronome_current_division->set_text(get_division_label());
    if (auto e = engine()) e->set_division(division());
}

// ---- Beat dots --------------------------------------------------------------------------------------
void MetronomeTabbedPanelItem::draw_flashing_points() {
    // Widgets may be touched only on the main thread. The lambda captures no pattern and reads it
    // when it runs, so a deferred draw shows the state of that moment.
    run_on_main_thread(this, [this] { _draw_flashing_points_now(); });
}

void MetronomeTabbedPanelItem::_draw_flashing_points_now() {
    ids_.layout_metronome_flashing_points->draw(metre_.clicks_params(), count_to());
}

// ---- Stepping ---------------------------------------------------------------------------------------
void MetronomeTabbedPanelItem::button_minus() { step(-1); }
void MetronomeTabbedPanelItem::button_plus() { step(+1); }

// Shared by the on-screen keys and the pedals. Count and division move once per press however long
// the key is held, since only the tempo branch arms a repeat. With a step of 5, a press at 120
// gives 125 at once, and the first repeat after the half-second delay gives 130.
void MetronomeTabbedPanelItem::step(int direction) {
    // Marks the key as held before the delayed start is armed; without this the timer would find
    // no hold and start no repeat.
    hold_.press();
    const bool up = direction > 0;
    if (mode_ == "count_to") {
        up ? more_count() : less_count();
    } else if (mode_ == "division") {
        up ? more_division() : less_division();
    } else {
        // Captures the direction but not the step size, so switching between 1 and 5 during a hold
        // applies from the next repeat.
        const auto tempo_step = [this, up] { up ? more_tempo() : less_tempo(); };
        tempo_step();
        hold_.schedule_start(tempo_step);
    }
}

void MetronomeTabbedPanelItem::stop_hold_button() { hold_.stop_hold_button(); }

void MetronomeTabbedPanelItem::change_by_toggle() {
    auto* toggle = ids_.button_metronome_change_by;
    toggle->set_enabled(!toggle->enabled());
    // Derived from the button's state after the flip, so the text shown and the step used cannot
    // drift apart.
    change_by_ = toggle->enabled() ? 5 : 1;
}

void MetronomeTabbedPanelItem::less_count() {
    // The rvx:: prefix is needed because the member of the same name hides the free function. An
    // empty result means there is no step to take, and the pattern stays as it is.
    if (auto v = rvx::less_count(metre_.clicks_params())) set_clicks_params(*v);
}
void MetronomeTabbedPanelItem::more_count() {
    if (auto v = rvx::more_count(metre_.clicks_params())) set_clicks_params(*v);
}
void MetronomeTabbedPanelItem::less_division() {
    // An empty result likewise leaves the division alone, so no change is signalled.
    if (auto v = rvx::less_division(division())) set_division(*v);
}
void MetronomeTabbedPanelItem::more_division() {
    if (auto v = rvx::more_division(division())) set_division(*v);
}
// Widened to long long before the arithmetic, so the step cannot overflow an int. No bounds are
// applied here; the setter receives the plain sum or difference, such as 115 for 120 less 5.
void MetronomeTabbedPanelItem::less_tempo() { set_current_tempo(static_cast<long long>(current_tempo()) - change_by_); }
void MetronomeTabbedPanelItem::more_tempo() { set_current_tempo(static_cast<long long>(current_tempo()) + change_by_); }

// ---- Tap tempo, favourites, training ------------------------------------------------------------------
void MetronomeTabbedPanelItem::tap_tempo_button() { tap_.tap_tempo_button(); }

void MetronomeTabbedPanelItem::set_taptempo_precision() {
    // Without a stored preference the precise mode is off.
    tap_.set_taptempo_precision(get_preference("precise_tap_tempo").value_or(false));
}

void MetronomeTabbedPanelItem::toggle_favorite() {
    Json data = Json::object();
    // Built by the same function that favorites_ uses for its lookup, so once the record is stored
    // the refresh finds the name and lights the star.
    data["name"] = build_name_for_favorite(current_tempo(), metre_.clicks_params());
    data["tempo_normal"] = current_tempo();
    data["tempo_concert"] = current_tempo();
    data["count_to"] = count_to();
    data["click_order"] = metre_.clicks_params();
    data["division"] = MetronomeConst::DEFAULT_DIVISION;
    favorites_.toggle_favorite(std::move(data));
}

PopupConfigureTrainingMode* MetronomeTabbedPanelItem::training_popup() const { return training_popup_.data(); }

void MetronomeTabbedPanelItem::set_random_click() {
    // The pattern is generated inside the lambda, so both the shared random generator and the
    // setter are used on the main thread, whichever thread asked.
    run_on_main_thread(this, [this] { set_clicks_params(random_click_pattern(training_random_generator())); });
}

// ---- Touch-ups ----------------------------------------------------------------------------------------
bool MetronomeTabbedPanelItem::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            auto* w = qobject_cast<QWidget*>(watched);
            // isAncestorOf() does not count the widget itself, hence the separate comparison with
            // this.
            if (w && isVisible() && (w == this || isAncestorOf(w))) stop_hold_button();
            break;
        }
        // TouchEnd comes only when the last finger leaves, so an update is examined too: with two
        // fingers down, lifting one arrives as a TouchUpdate.
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel: {
            if (!isVisible()) break;
            bool ours = false;
            // Touch events can arrive at the native window before any widget, so the window that
            // holds the tab counts as ours as well.
            if (auto* win = qobject_cast<QWindow*>(watched)) ours = window()->windowHandle() == win;
            else if (auto* w = qobject_cast<QWidget*>(watched)) ours = w == this || isAncestorOf(w);
            if (!ours) break;
            if (touch_lifts(event)) stop_hold_button();
            break;
        }
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace rvx
