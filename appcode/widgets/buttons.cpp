#include "appcode/widgets/buttons.h"

#include <QPainter>
#include <QPainterPath>
#include <QSizePolicy>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "appcode/const.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "appcode/utils/misc.h"
#include "kivy_translate/kvtranslate.h"

namespace rvx {

namespace {

// The look of an untinted button, normal and pressed.
const QColor kButtonNormal(88, 88, 88);
const QColor kButtonDown(50, 164, 206);

QColor tint(const QColor& base, const QColor& by) {
    return QColor::fromRgbF(base.redF() * by.redF(), base.greenF() * by.greenF(), base.blueF() * by.blueF(),
                            base.alphaF() * by.alphaF());
}

QColor palette_color(QColor ColorPallet::*member, const QColor& fallback) {
    if (const MainApp* app = MainApp::get_running_app()) {
        const QColor c = app->color_pallet.*member;
        if (c.isValid()) return c;
    }
    return fallback;
}

PlaySoundButton::SamplePlayer& sample_player() {
    static PlaySoundButton::SamplePlayer player;
    return player;
}

}  // namespace

QString translated(const QString& message_id) {
    if (const MainApp* app = MainApp::get_running_app()) {
        if (auto table = app->trans()) return (*table)[message_id];
    }
    return Trans::_(message_id);
}

void reset_all_labels() {
    MainApp* app = MainApp::get_running_app();
    if (!app) return;
    // A reset may register new widgets; walk a copy.
    const auto entries = app->labels;
    for (const auto& entry : entries) {
        if (auto* relabel = dynamic_cast<Relabelable*>(entry.data())) relabel->reset_label();
    }
}

// --- Button ---

Button::Button(QWidget* parent) : PressButton(parent) { init(); }
Button::Button(const QString& text, QWidget* parent) : PressButton(text, parent) { init(); }

void Button::init() {
    font_size_ = sp(15);
    setAttribute(Qt::WA_Hover, false);
}

void Button::set_color(const QColor& color) {
    color_ = color;
    update();
}

QColor Button::background_color() const { return effective_background(); }

void Button::set_background_color(const QColor& color) {
    background_color_ = color;
    update();
}

void Button::set_font_size(double pixels) {
    font_size_ = pixels;
    updateGeometry();
    update();
}

void Button::set_font_name(const QString& name) {
    font_name_ = name;
    updateGeometry();
    update();
}

void Button::set_markup(bool on) {
    markup_ = on;
    update();
}

void Button::set_alignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void Button::set_wrap(bool on) {
    wrap_ = on;
    update();
}

void Button::sync_renderer() const {
    QFont f = font();
    if (!font_name_.isEmpty()) {
        const QString family = font_family_for(font_name_);
        if (!family.isEmpty()) f.setFamilies({family});
    }
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(font_size_))));
    renderer_.set_font(f);
    renderer_.set_color(isEnabled() ? color_ : QColor(color_.red(), color_.green(), color_.blue(), color_.alpha() / 2));
    renderer_.set_alignment(alignment_);
    renderer_.set_wrap_width(wrap_ ? width() : 0);
    renderer_.set_text(text(), markup_);
}

QString Button::shown_text() const {
    sync_renderer();
    return renderer_.plain_text();
}

QSize Button::sizeHint() const {
    sync_renderer();
    const QSizeF s = renderer_.size();
    return QSize(static_cast<int>(std::ceil(s.width())) + 16, static_cast<int>(std::ceil(s.height())) + 12)
        .expandedTo(QSize(static_cast<int>(dp(32)), static_cast<int>(dp(32))));
}

QSize Button::minimumSizeHint() const { return QSize(static_cast<int>(dp(16)), static_cast<int>(dp(16))); }

void Button::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = tint(isDown() ? kButtonDown : kButtonNormal, effective_background());
    if (!isEnabled()) fill.setAlphaF(fill.alphaF() * 0.5);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p.fillPath(path, fill);
    sync_renderer();
    renderer_.paint(&p, QRectF(rect()));
}

QColor ButtonRed::effective_background() const { return palette_color(&ColorPallet::red, QColor::fromRgbF(1, 0, 0)); }
QColor ButtonYellow::effective_background() const {
    return palette_color(&ColorPallet::yellow, QColor::fromRgbF(0.8, 0.8, 0));
}
QColor ButtonGreen::effective_background() const {
    return palette_color(&ColorPallet::green, QColor::fromRgbF(0, 1, 0));
}

// --- SymbolButton ---

SymbolButton::SymbolButton(QWidget* parent) : Button(parent) { set_font_name(ICON_FONT); }
SymbolButton::SymbolButton(const QString& glyph, QWidget* parent) : Button(glyph, parent) { set_font_name(ICON_FONT); }

// --- SymbolLabelButton ---

SymbolLabelButton::SymbolLabelButton(QWidget* parent) : Button(parent) { init(); }

SymbolLabelButton::SymbolLabelButton(const QString& icon, const QString& label, QWidget* parent)
    : Button(parent), icon_(icon), label_(label) {
    init();
}

void SymbolLabelButton::init() {
    set_markup(true);
    set_alignment(Qt::AlignCenter);
    set_wrap(true);
    set_color(Qt::white);
    set_font_size(dp(25));
    setFixedSize(static_cast<int>(dp(60)), static_cast<int>(dp(60)));
    interline_size_ = static_cast<int>(sp(18));
    label_size_ = static_cast<int>(sp(11));
    if (MainApp* app = MainApp::get_running_app()) app->register_label(this);
    reset_label();
}

void SymbolLabelButton::bind_label(const QString& message_id) {
    const bool first = label_id_.isEmpty();
    label_id_ = message_id;
    label_ = translated(message_id);
    if (first) {
        if (MainApp* app = MainApp::get_running_app()) {
            connect(app, &MainApp::trans_changed, this, [this] {
                label_ = translated(label_id_);
                reset_label();
            });
        }
    }
    reset_label();
}

void SymbolLabelButton::reset_label() {
    const bool show = get_preference("show_labels_on_icons").value_or(true);
    QString t = QStringLiteral("[font=res/rezizur.otf]") + icon_ + QStringLiteral("[/font]");
    if (show) {
        t += QStringLiteral("[size=%1]\n[/size][size=%2][color=#CCCCCC]").arg(interline_size_).arg(label_size_) +
             label_ + QStringLiteral("[/color][/size]");
    }
    setText(t);
    update();
}

// --- toggles ---

SymbolLabelToggleButton::SymbolLabelToggleButton(QWidget* parent) : SymbolLabelButton(parent) {}

SymbolLabelToggleButton::SymbolLabelToggleButton(std::vector<IconValue> values, const QString& label,
                                                 QWidget* parent)
    : SymbolLabelButton(QString(), label, parent) {
    set_values(std::move(values));
}

void SymbolLabelToggleButton::set_values(std::vector<IconValue> values) {
    values_ = std::move(values);
    show_entry();
}

void SymbolLabelToggleButton::set_enabled(bool value) {
    if (value == enabled_) return;
    enabled_ = value;
    show_entry();
    emit enabled_changed(value);
}

void SymbolLabelToggleButton::show_entry() {
    const size_t at = enabled_ ? 1 : 0;
    if (at < values_.size()) {
        set_icon(values_[at].first);
        set_color(values_[at].second);
    }
    reset_label();
}

SymbolLabelMultiToggleButton::SymbolLabelMultiToggleButton(QWidget* parent) : SymbolLabelButton(parent) {}

SymbolLabelMultiToggleButton::SymbolLabelMultiToggleButton(std::vector<IconValue> values, const QString& label,
                                                           QWidget* parent)
    : SymbolLabelButton(QString(), label, parent) {
    set_values(std::move(values));
}

void SymbolLabelMultiToggleButton::set_values(std::vector<IconValue> values) {
    values_ = std::move(values);
    toggle_state_ = 0;
    show_entry();
    max_values_ = values_.size() > 1 ? static_cast<int>(values_.size()) - 1 : 0;
}

void SymbolLabelMultiToggleButton::change_state() {
    toggle_state_ = (toggle_state_ == max_values_) ? 0 : toggle_state_ + 1;
    show_entry();
    emit toggle_state_changed(toggle_state_);
}

void SymbolLabelMultiToggleButton::show_entry() {
    if (static_cast<size_t>(toggle_state_) < values_.size()) {
        set_icon(values_[toggle_state_].first);
        set_color(values_[toggle_state_].second);
    }
    reset_label();
}

// --- SettingsButton ---

SettingsButton::SettingsButton(QWidget* parent) : SymbolLabelButton(parent) { init(); }
SettingsButton::SettingsButton(const QString& icon, const QString& label, QWidget* parent)
    : SymbolLabelButton(icon, label, parent) {
    init();
}

void SettingsButton::init() {
    set_font_size(dp(30));
    setMinimumSize(static_cast<int>(dp(16)), static_cast<int>(dp(16)));
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize SettingsButton::sizeHint() const {
    const int side = static_cast<int>(dp(90));
    return QSize(side, side);
}

// --- ViewButton ---

ViewButton::ViewButton(QWidget* parent) : SymbolButton(Icon::view, parent) {
    set_font_size(dp(26));
    setFixedSize(static_cast<int>(dp(42)), static_cast<int>(dp(42)));
}

// --- PlaySoundButton ---

PlaySoundButton::PlaySoundButton(int strength, const QString& sound, QWidget* parent)
    : SymbolButton(Icon::play, parent), strength_(strength) {
    mapping_ = {
        {1, {palette_color(&ColorPallet::green, QColor::fromRgbF(0, 1, 0)), QString::fromStdString(SOUND_TABLE().at(1))}},
        {2, {palette_color(&ColorPallet::yellow, QColor::fromRgbF(0.8, 0.8, 0)), QString::fromStdString(SOUND_TABLE().at(2))}},
        {3, {palette_color(&ColorPallet::red, QColor::fromRgbF(1, 0, 0)), QString::fromStdString(SOUND_TABLE().at(3))}},
    };
    auto it = mapping_.find(strength);
    if (it == mapping_.end()) throw std::out_of_range("no click sound of strength " + std::to_string(strength));
    set_background_color(it->second.color);
    sound_ = QString(it->second.path).replace(QStringLiteral("{}"), sound);
    set_font_size(dp(26));
    setFixedSize(static_cast<int>(dp(50)), static_cast<int>(dp(50)));
    bind_press([this] { _play(); });
}

void PlaySoundButton::_play() {
    const SamplePlayer& player = sample_player();
    if (!player || !player(sound_)) debug_print("cannot play", sound_);
}

PlaySoundButton::SamplePlayer PlaySoundButton::exchange_sample_player(SamplePlayer player) {
    return std::exchange(sample_player(), std::move(player));
}

}  // namespace rvx
