/*
 * Draws the toolkit's buttons and keeps their captions in the current language. A Button holds a
 * text, a style and a tint, and brings its one renderer up to date through sync_renderer before it
 * measures or paints. Buttons with an icon and a caption join both into a single markup string in
 * reset_label, so a new icon or label shows only after that call. The running application supplies
 * the palette, the translation table and the register of labels; without one, fallback colours and
 * Trans::_ serve.
 */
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

// Multiplies channel by channel, alpha included, so a white tint leaves the base as it is. The
// normal grey (88, 88, 88) under pure red becomes (88, 0, 0).
QColor tint(const QColor& base, const QColor& by) {
    return QColor::fromRgbF(base.redF() * by.redF(), base.greenF() * by.greenF(), base.blueF() * by.blueF(),
                            base.alphaF() * by.alphaF());
}

// Takes a pointer to member so that one function serves each palette colour. The fallback covers
// both a missing application and an entry that is not a valid colour.
QColor palette_color(QColor ColorPallet::*member, const QColor& fallback) {
    if (const MainApp* app = MainApp::get_running_app()) {
        const QColor c = app->color_pallet.*member;
        if (c.isValid()) return c;
    }
    return fallback;
}

PlaySoundButton::SamplePlayer& sample_player() {
    // Created at the first call and shared by all PlaySoundButtons; it stays empty until a player
    // is installed.
    static PlaySoundButton::SamplePlayer player;
    return player;
}

}  // namespace

QString translated(const QString& message_id, TextLookup lookup) {
    if (lookup == TextLookup::catalogue) return Trans::_(message_id);
    if (const MainApp* app = MainApp::get_running_app()) {
        if (auto table = app->trans()) return (*table)[message_id];
    }
    return Trans::_(message_id);
}

// --- Button ---

Button::Button(QWidget* parent) : PressButton(parent) { init(); }
Button::Button(const QString& text, QWidget* parent) : PressButton(text, parent) { init(); }

// Without WA_Hover, Qt does not repaint the button when the mouse enters or leaves; the face has
// no hover look.
void Button::init() { setAttribute(Qt::WA_Hover, false); }

bool TextBinding::bind(QObject* owner, const QString& message_id, TextLookup how) {
    // Both fields are stored before the test, so an empty id replaces an earlier binding. The
    // owner is not taken off the register here; its later reset_label calls find nothing bound and
    // keep the text.
    id = message_id;
    lookup = how;
    if (!bound()) return false;
    if (MainApp* app = MainApp::get_running_app()) app->register_label(owner);
    return true;
}

void Button::bind_text(const QString& message_id, TextLookup lookup) {
    if (binding_.bind(this, message_id, lookup)) reset_label();
}

void Button::reset_label() {
    if (binding_.bound()) setText(binding_.text());
}

void Button::set_text_style(const TextStyle& style) {
    if (style == style_) return;
    style_ = style;
    // A new font size or wrapping can change the size hint, so the layout is told as well as the
    // painter.
    updateGeometry();
    update();
}

// On the red, yellow and green buttons this is the palette's colour: they override
// effective_background, so a colour given to set_background_color has no effect on them.
QColor Button::background_color() const { return effective_background(); }

void Button::set_background_color(const QColor& color) {
    background_color_ = color;
    update();
}

void Button::set_padding(const QMargins& padding) {
    if (padding == padding_) return;
    padding_ = padding;
    updateGeometry();
    update();
}

QRectF Button::text_box() const { return QRectF(rect().marginsRemoved(padding_)); }

// Const because size hints and shown_text need it too, which is why the renderer is mutable. A
// disabled button gets its text colour at half alpha, 255 becoming 127.
void Button::sync_renderer() const {
    const QColor& c = style_.color;
    style_.apply(renderer_, font(), text_box().width(), text(),
                 isEnabled() ? c : QColor(c.red(), c.green(), c.blue(), c.alpha() / 2));
}

QString Button::shown_text() const {
    sync_renderer();
    return renderer_.plain_text();
}

QSize Button::sizeHint() const {
    sync_renderer();
    // The text size is rounded up, given 16 by 12 pixels plus the padding, and raised to at least
    // 32 dp each way. At density 1 without padding, a text of 40.2 by 18 gives 57 by 30, raised to
    // 57 by 32.
    const QSizeF s = renderer_.size();
    return QSize(static_cast<int>(std::ceil(s.width())) + 16 + padding_.left() + padding_.right(),
                 static_cast<int>(std::ceil(s.height())) + 12 + padding_.top() + padding_.bottom())
        .expandedTo(QSize(static_cast<int>(dp(32)), static_cast<int>(dp(32))));
}

QSize Button::minimumSizeHint() const { return QSize(static_cast<int>(dp(16)), static_cast<int>(dp(16))); }

void Button::paint_face(QPainter& p) const {
    QColor fill = tint(face_down() ? kButtonDown : kButtonNormal, effective_background());
    if (!isEnabled()) fill.setAlphaF(fill.alphaF() * 0.5);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p.fillPath(path, fill);
}

void Button::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // paint_face is virtual and may change the painter's state; save and restore keep such changes
    // from the text.
    p.save();
    paint_face(p);
    p.restore();
    sync_renderer();
    renderer_.paint(&p, text_box());
}

QColor ButtonRed::effective_background() const { return palette_color(&ColorPallet::red, QColor::fromRgbF(1, 0, 0)); }
QColor ButtonYellow::effective_background() const {
    return palette_color(&ColorPallet::yellow, QColor::fromRgbF(0.8, 0.8, 0));
}
QColor ButtonGreen::effective_background() const {
    return palette_color(&ColorPallet::green, QColor::fromRgbF(0, 1, 0));
}

// --- ToggleButton ---

ToggleButton::ToggleButton(QWidget* parent) : Button(parent) { init(); }
ToggleButton::ToggleButton(const QString& text, QWidget* parent) : Button(text, parent) { init(); }

void ToggleButton::init() {
    // The state flips on the press, not the release. A press that turns a toggle back to normal
    // still shows the pressed face until the release, since face_down also counts isDown.
    connect(this, &QAbstractButton::pressed, this,
            [this] { set_state(state_ == QLatin1String("down") ? QStringLiteral("normal") : QStringLiteral("down")); });
}

void ToggleButton::set_state(const QString& state) {
    if (state == state_) return;
    // The state is stored before the signal, so a slot that reads state() gets the new value and
    // one that sets it again returns at once. Any string is kept, but only "down" draws pressed,
    // and a press on any other leads to "down".
    state_ = state;
    update();
    run_guarded([&] { emit state_changed(state_); });
}

// --- SymbolButton ---

SymbolButton::SymbolButton(QWidget* parent) : Button(parent) { set_text_style({.font_name = ICON_FONT}); }
SymbolButton::SymbolButton(const QString& glyph, QWidget* parent) : Button(glyph, parent) {
    set_text_style({.font_name = ICON_FONT});
}

// --- SymbolLabelButton ---

SymbolLabelButton::SymbolLabelButton(QWidget* parent) : Button(parent) { init(); }

SymbolLabelButton::SymbolLabelButton(const QString& icon, const QString& label, QWidget* parent)
    : Button(parent), icon_(icon), label_(label) {
    init();
}

void SymbolLabelButton::init() {
    set_text_style({.color = Qt::white, .font_size = dp(25), .markup = true, .alignment = Qt::AlignCenter, .wrap = true});
    setFixedSize(static_cast<int>(dp(60)), static_cast<int>(dp(60)));
    // Both sizes are written into the markup, so they must be set before reset_label below;
    // otherwise the caption would be built with size 0.
    interline_size_ = static_cast<int>(sp(18));
    label_size_ = static_cast<int>(sp(11));
    if (MainApp* app = MainApp::get_running_app()) app->register_label(this);
    // Called during construction, this runs the version of SymbolLabelButton even when a subclass
    // is being built. The constructor has already stored icon and label.
    reset_label();
}

void SymbolLabelButton::bind_label(const QString& message_id) {
    label_id_ = message_id;
    reset_label();
}

void SymbolLabelButton::reset_label() {
    // A bound id wins over a text given to set_label, which is overwritten here.
    if (!label_id_.isEmpty()) label_ = translated(label_id_);
    const bool show = get_preference("show_labels_on_icons").value_or(true);
    QString t = QStringLiteral("[font=res/rezizur.otf]") + icon_ + QStringLiteral("[/font]");
    if (show) {
        // The first size tag holds only the line break and so sets the gap. With sizes 18 and 11
        // the caption follows as [size=18], a line break, [/size][size=11]. The label is appended
        // after both arg calls, so a %1 inside it is not taken for a placeholder.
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
    // The new entry is in place before the signal goes out, so listeners see the button in its new
    // state.
    show_entry();
    emit enabled_changed(value);
}

void SymbolLabelToggleButton::show_entry() {
    const size_t at = enabled_ ? 1 : 0;
    // A list too short for the state keeps the icon and colour shown before; the caption is
    // rebuilt either way.
    if (at < values_.size()) {
        set_icon(values_[at].first);
        // The style is copied and only its colour changed, which keeps font size, markup and
        // wrapping.
        TextStyle style = text_style();
        style.color = values_[at].second;
        set_text_style(style);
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
    // Reset before show_entry, because the old state may lie past the end of the new list. No
    // signal is sent for this reset.
    toggle_state_ = 0;
    show_entry();
    // This is the highest state, not the number of entries: three entries give 2, one or none
    // gives 0.
    max_values_ = values_.size() > 1 ? static_cast<int>(values_.size()) - 1 : 0;
}

void SymbolLabelMultiToggleButton::change_state() {
    // With three entries the states run 0, 1, 2, 0. With one or none the state stays 0, yet the
    // signal is still sent.
    toggle_state_ = (toggle_state_ == max_values_) ? 0 : toggle_state_ + 1;
    show_entry();
    emit toggle_state_changed(toggle_state_);
}

void SymbolLabelMultiToggleButton::show_entry() {
    if (static_cast<size_t>(toggle_state_) < values_.size()) {
        set_icon(values_[toggle_state_].first);
        TextStyle style = text_style();
        style.color = values_[toggle_state_].second;
        set_text_style(style);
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
    TextStyle style = text_style();
    style.font_size = dp(30);
    set_text_style(style);
    // The base class fixed the size at 60 x 60 dp, which sets both limits; they are opened again
    // so that the grid can size the tile.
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
    // set_text_style replaces the whole style, so the icon font has to be named again or the glyph
    // would lose it.
    set_text_style({.font_size = dp(26), .font_name = ICON_FONT});
    setFixedSize(static_cast<int>(dp(42)), static_cast<int>(dp(42)));
}

// --- PlaySoundButton ---

PlaySoundButton::PlaySoundButton(int strength, const QString& sound, QWidget* parent)
    : SymbolButton(Icon::play, parent), strength_(strength) {
    // The palette is read once, here. Unlike ButtonRed and its siblings, which ask at each paint,
    // this button keeps its tint when the palette changes later.
    mapping_ = {
        {1, {palette_color(&ColorPallet::green, QColor::fromRgbF(0, 1, 0)), QString::fromStdString(SOUND_TABLE().at(1))}},
        {2, {palette_color(&ColorPallet::yellow, QColor::fromRgbF(0.8, 0.8, 0)), QString::fromStdString(SOUND_TABLE().at(2))}},
        {3, {palette_color(&ColorPallet::red, QColor::fromRgbF(1, 0, 0)), QString::fromStdString(SOUND_TABLE().at(3))}},
    };
    auto it = mapping_.find(strength);
    if (it == mapping_.end()) throw std::out_of_range("no click sound of strength " + std::to_string(strength));
    set_background_color(it->second.color);
    // The replacement works on a copy, so the template in mapping_ keeps its "{}". A template
    // "a/{}/b.wav" with the sample set "x" gives "a/x/b.wav".
    sound_ = QString(it->second.path).replace(QStringLiteral("{}"), sound);
    set_text_style({.font_size = dp(26), .font_name = ICON_FONT});
    setFixedSize(static_cast<int>(dp(50)), static_cast<int>(dp(50)));
    bind_press([this] { _play(); });
}

void PlaySoundButton::_play() {
    const SamplePlayer& player = sample_player();
    // An empty std::function throws when called, so it is tested first. A missing player and a
    // sample that cannot be loaded end in the same debug line.
    if (!player || !player(sound_)) debug_print("cannot play", sound_);
}

PlaySoundButton::SamplePlayer PlaySoundButton::exchange_sample_player(SamplePlayer player) {
    // Returns the player installed before, so that the caller can put it back.
    return std::exchange(sample_player(), std::move(player));
}

}  // namespace rvx
