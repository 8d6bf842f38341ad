/*
 * Draws and drives the controls that map MIDI messages to footswitch functions. The capture toggle
 * connects the app's last-message signal to its target while down and drops that connection in any
 * other state. Function selectors find each other through one shared list, from which a button
 * going down releases the rest of its group. Grid cells turn each change of their function names
 * into coloured bands, and painting uses only that derived list. The shared list has no lock, so
 * the selectors belong to one thread.
 */
#include "appcode/widgets/midi_mapper.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "appcode/const.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "appcode/utils/tab_protocol.h"
#include "appcode/widgets/touch.h"
#include "kivy_translate/kvtranslate.h"

namespace rvx {

namespace {

const QColor kOutline = QColor::fromRgbF(0.5, 0.5, 0.5, 1);
const QColor kCellDark = QColor::fromRgbF(0.15, 0.15, 0.15, 1);

// The grey frame of the grid's cells: a 2-pixel line on the cell's edge, one pixel of it inside,
// so that neighbouring cells share a 2-pixel line.
void paint_outline(QWidget* w) {
    QPainter p(w);
    p.setPen(QPen(kOutline, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(w->rect()));
}

// Pass only a TouchBegin or a mouse press: any other type is cast to QMouseEvent unchecked.
bool press_inside(QWidget* w, QEvent* e) {
    if (e->type() == QEvent::TouchBegin) return touch_inside(w, e);
    auto* me = static_cast<QMouseEvent*>(e);
    return me->button() == Qt::LeftButton && w->rect().contains(me->position().toPoint());
}

}  // namespace

// Names are compared exactly and the first match wins. A name missing from the mapping gives
// nullopt, which update_strips() takes as no band.
std::optional<QColor> function_color(const std::string& f_) {
    for (const auto& [name, color] : COLOR_TO_FUNCTION_MAPPING())
        if (name == f_) return color;
    return std::nullopt;
}

// --- CaptureMidiButton ---

CaptureMidiButton::CaptureMidiButton(QObject* w_root_, QWidget* parent)
    : ToggleButton(parent), w_root(w_root_), app(MainApp::get_running_app()) {
    setObjectName(QStringLiteral("capture_midi"));
    subtext_size = static_cast<int>(std::floor(sp(11)));
    if (app) set_background_color(app->color_pallet.yellow);
    set_text_style({.markup = true, .alignment = Qt::AlignCenter, .wrap = true});
    connect(this, &ToggleButton::state_changed, this, &CaptureMidiButton::on_state);
    on_kv_post();
}

void CaptureMidiButton::on_kv_post() {
    // No app, no button, a button of another type and an unknown connection state all count as not
    // connected.
    const auto* indicator = app ? dynamic_cast<const FootswitchIndicator*>(app->footswitch_button.data()) : nullptr;
    connected_ = indicator && indicator->connected().value_or(false);
    setEnabled(connected_);
    if (app) app->register_label(this);
    reset_label();
}

void CaptureMidiButton::reset_label() {
    const QString caption = Trans::_("Capture MIDI");
    if (connected_) {
        setText(caption);
    } else {
        setText(caption + QStringLiteral("\n[size=%1](").arg(subtext_size) + Trans::_("not connected") +
                QStringLiteral(")[/size]"));
    }
}

void CaptureMidiButton::on_state(const QString& state) {
    // Dropped first in every case, so a second "down" cannot leave two connections that deliver
    // each message twice.
    disconnect(observer_);
    observer_ = {};
    if (state != QLatin1String("down") || !app || !w_root) return;
    // The context is w_root: a message stored on the MIDI thread reaches capture_note on the main
    // thread, and nothing reaches a w_root that is gone.
    observer_ = connect(app, &MainApp::last_captured_midi_message_changed, w_root.data(),
                        [target = w_root](std::shared_ptr<const RytmoMidiMessage> message) {
                            if (auto* t = dynamic_cast<MidiCaptureTarget*>(target.data())) t->capture_note(message);
                        });
}

// --- MidiMapperFunctionButton ---

namespace {
// The live function buttons, for their groups.
std::vector<QPointer<MidiMapperFunctionButton>>& function_buttons() {
    static std::vector<QPointer<MidiMapperFunctionButton>> buttons;
    return buttons;
}
}  // namespace

MidiMapperFunctionButton::MidiMapperFunctionButton(const QString& f, const QColor& bar_color, QWidget* parent)
    : ToggleButton(parent), f_(f), bar_color_(bar_color) {
    auto& all = function_buttons();
    all.erase(std::remove_if(all.begin(), all.end(), [](const auto& b) { return b.isNull(); }), all.end());
    all.emplace_back(this);
    connect(this, &ToggleButton::state_changed, this, &MidiMapperFunctionButton::on_state);
}

MidiMapperFunctionButton::~MidiMapperFunctionButton() {
    auto& all = function_buttons();
    // The entry still equals this here, since a QPointer is cleared only by the base class
    // destructors that run afterwards.
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void MidiMapperFunctionButton::set_bar_color(const QColor& color) {
    bar_color_ = color;
    update();
}

// Putting the others up calls their on_state() in turn, which returns at its first line, so the
// release does not cascade.
void MidiMapperFunctionButton::on_state(const QString& state) {
    if (state != QLatin1String("down")) return;
    const auto others = function_buttons();  // a state change may build or drop buttons
    for (const auto& b : others)
        if (b && b != this && b->group_ == group_) b->set_state(QStringLiteral("normal"));
}

bool MidiMapperFunctionButton::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
        // The selected function stays selected: no press, no release, no new selection.
        if (state() == QLatin1String("down") && isEnabled() && press_inside(this, e)) {
            // Only a touch has later events to consume here; after a swallowed mouse press the
            // flag is false and the release goes to ToggleButton.
            swallowing_ = e->type() == QEvent::TouchBegin;
            e->accept();
            return true;
        }
        break;
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        if (swallowing_) {
            if (e->type() != QEvent::TouchUpdate) swallowing_ = false;
            e->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return ToggleButton::event(e);
}

void MidiMapperFunctionButton::paintEvent(QPaintEvent* e) {
    ToggleButton::paintEvent(e);
    QPainter p(this);
    const double bar = dp(4);
    // With dp(4) = 4, a 200 x 60 button gets a bar at x 10, y 50, 180 wide and 4 high. Under 20
    // pixels of width the bar is empty, not negative.
    p.fillRect(QRectF(10, height() - 6 - bar, std::max(0, width() - 20), bar), bar_color_);
}

// --- MidiMapperMatrixButton ---

MidiMapperMatrixButton::MidiMapperMatrixButton(const QString& text, std::optional<int> note_, QWidget* parent)
    : Button(text, parent), note(note_) {
    // Alpha 0, because paintEvent() draws the bands before the button's face and an opaque face
    // would cover them.
    set_background_color(QColor::fromRgbF(0.15, 0.15, 0.15, 0));
    set_text_style({.color = Qt::white, .font_size = dp(14)});
    setFixedHeight(static_cast<int>(dp(40)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MidiMapperMatrixButton::resizeEvent(QResizeEvent* e) {
    Button::resizeEvent(e);
    fit_text();
}

void MidiMapperMatrixButton::fit_text() {
    TextStyle style = text_style();
    // Starts again from full size, so a cell that widens gets its larger caption back. With dp(4)
    // = 4 and dp(14) = 14, an 80-pixel text in a 60-pixel cell has room for 56: 14 * 56 / 80 =
    // 9.8, floored to 9.
    style.font_size = dp(14);
    const double needed = QFontMetricsF(style.font(font())).horizontalAdvance(text());
    const double room = width() - dp(4);
    // The test needed > 0 keeps an empty caption from dividing by zero when room is negative, and
    // the lower bound of 1 keeps the font size positive.
    if (needed > room && needed > 0) style.font_size = std::max(1.0, std::floor(style.font_size * room / needed));
    set_text_style(style);
}

void MidiMapperMatrixButton::set_strip_list(std::vector<std::string> list) {
    strip_list_ = std::move(list);
    update_strips();
}

void MidiMapperMatrixButton::append_strip(const std::string& f_) {
    strip_list_.push_back(f_);
    update_strips();
}

// Removes the first match only, so a name listed twice stays once. Later entries move one position
// inward.
void MidiMapperMatrixButton::remove_strip(const std::string& f_) {
    auto it = std::find(strip_list_.begin(), strip_list_.end(), f_);
    if (it == strip_list_.end()) return;
    strip_list_.erase(it);
    update_strips();
}

void MidiMapperMatrixButton::update_strips() {
    internal_strips_.clear();
    // Positions are indices into strip_list_, counted even for names without a colour: {a, x, b}
    // with x unknown gives (0, a), (2, b), then reversed (2, b), (0, a). The gap stays, so b's
    // band is twice as wide.
    for (int i = 0; i < static_cast<int>(strip_list_.size()); ++i)
        if (auto color = function_color(strip_list_[i])) internal_strips_.emplace_back(i, *color);
    std::reverse(internal_strips_.begin(), internal_strips_.end());
    update();
}

// With dp(10) = 10, positions 0, 1 and 2 give legs of 19, 29 and 39.
double MidiMapperMatrixButton::triangle_leg(int position) { return dp(10) * (position + 2) - 1; }

// The inner block ends its painter before Button::paintEvent() runs, as a widget takes one active
// painter at a time. The outline comes last, so it lies over the bands.
void MidiMapperMatrixButton::paintEvent(QPaintEvent* e) {
    {
        // Beneath the face and the text: the largest triangle first, the smaller ones on top, each with
        // its right angle one pixel inside the lower right corner.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QPointF corner(width() - 1, height() - 1);
        for (const auto& [position, color] : internal_strips_) {
            const double leg = triangle_leg(position);
            QPainterPath path;
            path.moveTo(corner);
            path.lineTo(corner + QPointF(0, -leg));
            path.lineTo(corner + QPointF(-leg, 0));
            path.closeSubpath();
            p.fillPath(path, color);
        }
    }
    Button::paintEvent(e);
    paint_outline(this);
}

// --- MidiMapperMatrixFiller ---

MidiMapperMatrixFiller::MidiMapperMatrixFiller(QWidget* parent) : QWidget(parent) {
    setFixedHeight(static_cast<int>(dp(40)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize MidiMapperMatrixFiller::sizeHint() const { return QSize(static_cast<int>(dp(40)), static_cast<int>(dp(40))); }
// Zero minimum width lets a layout squeeze the filler in a narrow window, while the height matches
// the grid's buttons.
QSize MidiMapperMatrixFiller::minimumSizeHint() const { return QSize(0, static_cast<int>(dp(40))); }

void MidiMapperMatrixFiller::paintEvent(QPaintEvent*) {
    {
        QPainter p(this);
        p.fillRect(rect(), kCellDark);
    }
    paint_outline(this);
}

}  // namespace rvx
