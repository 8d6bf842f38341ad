/*
 * Draws a beat dot and keeps its colour in step with its strength and its lit state. The setters
 * go through refresh_color(), which looks the pair up in the colour table and hands the result to
 * set_color(), the step that asks for a repaint. lit(), dimm_dot() and blink() queue their
 * underscore bodies to the main thread, where lighting a dot first darkens its whole row and a
 * blink schedules its own dimming. Painting and disc_rect() share one glyph measurement and one
 * placement, so the reported disc matches the drawn one. A tap steps the strength and tells the
 * handler.
 */
#include "appcode/widgets/flashing_point.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <optional>
#include <stdexcept>

#include "appcode/utils/clock.h"
#include "appcode/utils/decorators.h"
#include "appcode/utils/dot_row.h"
#include "appcode/utils/metrics.h"
#include "appcode/utils/misc.h"
#include "appcode/utils/tab_protocol.h"

namespace rvx {
namespace {
// The icon font's family, or empty when the font file is not there (a plain disc is drawn then).
QString icon_family() {
    // The static is filled on the first call and kept for the rest of the run, so the font is
    // registered once and a failed load is not tried again.
    static const QString family = []() {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral("res/rezizur.otf"));
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

// Strengths outside the colour table keep the colour shown before.
std::optional<QColor> dot_color(int strength, bool lit) {
    try {
        return get_flashing_dot_color(strength, lit);
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}
}  // namespace

FlashingPointLabel::FlashingPointLabel(QWidget* parent) : QWidget(parent) { refresh_color(); }

FlashingPointLabel::FlashingPointLabel(int strength, QObject* handler, int index, bool clickable, QWidget* parent)
    : QWidget(parent), strength_(strength), index_(index), clickable_(clickable), handler_(handler) {
    // The initialisers bypass the setters, so the first colour has to be looked up here.
    refresh_color();
}

void FlashingPointLabel::set_strength(int strength) {
    if (strength_ == strength) return;
    strength_ = strength;
    emit strength_changed(strength);
    // The signal goes out before the colour follows, so a listener that reads color() still gets
    // the old one; color_changed() tells of the new one.
    refresh_color();
}

void FlashingPointLabel::set_index(int index) {
    if (index_ == index) return;
    index_ = index;
    emit index_changed(index);
}

void FlashingPointLabel::set_lighted_up(bool lit) {
    if (lighted_up_ == lit) return;
    lighted_up_ = lit;
    emit lighted_up_changed(lit);
    refresh_color();
}

void FlashingPointLabel::set_clickable(bool clickable) {
    if (clickable_ == clickable) return;
    clickable_ = clickable;
    emit clickable_changed(clickable);
}

void FlashingPointLabel::set_handler(QObject* handler) {
    if (handler_ == handler) return;
    handler_ = handler;
    emit handler_changed(handler);
}

void FlashingPointLabel::set_alignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void FlashingPointLabel::set_color(const QColor& color) {
    if (color_ == color) return;
    color_ = color;
    emit color_changed(color);
    update();
}

void FlashingPointLabel::refresh_color() {
    if (auto c = dot_color(strength_, lighted_up_)) set_color(*c);
}

void FlashingPointLabel::lit() {
    run_on_main_thread(this, [this]() { _lit(); });
}

void FlashingPointLabel::dimm_dot() {
    run_on_main_thread(this, [this]() { _dimm_dot(); });
}

void FlashingPointLabel::blink(int strength) {
    run_on_main_thread(this, [this, strength]() { _blink(strength); });
}

// Where the parent has a layout, being its child is not enough: a dot taken out of the layout but
// not yet reparented or deleted no longer counts. Without a layout any parent counts as a row.
bool FlashingPointLabel::in_row() const {
    const QWidget* row = parentWidget();
    if (!row) return false;
    if (const QLayout* layout = row->layout()) return layout->indexOf(const_cast<FlashingPointLabel*>(this)) >= 0;
    return true;
}

std::vector<FlashingPointLabel*> FlashingPointLabel::row_dots(const QWidget* row) {
    return row_dots_of<FlashingPointLabel>(row);
}

void FlashingPointLabel::_lit() {
    if (!in_row()) return;  // taken out of its row since the call
    // This darkens the dot itself as well, so the lighting must come after it; the other way round
    // the row would end up wholly dark.
    dimm_all();
    set_lighted_up(true);
    if (auto c = dot_color(strength_, true)) set_color(*c);
}

void FlashingPointLabel::dimm_all() {
    if (!in_row()) return;
    for (FlashingPointLabel* dot : row_dots(parentWidget())) dot->_dimm_dot();
}

void FlashingPointLabel::_dimm_dot() {
    set_lighted_up(false);
    if (auto c = dot_color(strength_, false)) set_color(*c);
}

void FlashingPointLabel::_blink(int strength) {
    set_lighted_up(true);
    // The strength passed in may differ from the dot's own. set_lighted_up() has just applied the
    // colour of strength_, or nothing if the dot was lit already, so the blink's colour is set
    // over it. strength_ stays as it was, and the dimming returns to its dark colour.
    if (auto c = dot_color(strength, true)) set_color(*c);
    // Every blink schedules its own dim; a later blink does not move an earlier one.
    Clock::instance().schedule_once([this]() { dimm_dot(); }, BLINK_SECONDS, this);
}

void FlashingPointLabel::on_release() {
    if (!clickable_) return;
    // Taps cycle through 0, 1, 2, 3 and back to 0: from 2 the next is 3, from 3 it is 0.
    const int next = strength_ > 2 ? 0 : strength_ + 1;
    set_strength(next);
    // The cast gives null when the handler is unset, already destroyed or of another type; the dot
    // then changes its strength without telling anyone.
    if (auto* owner = dynamic_cast<ClicksParamsHandler*>(handler_.data())) owner->set_clicks_params_item(index_, next);
}

QSize FlashingPointLabel::sizeHint() const {
    const int side = static_cast<int>(dp(50) * 1.2);
    return {side, side};
}

namespace {
struct Glyph {
    QFont font;
    QRectF ink;  // the glyph's drawn area at GLYPH_DP, relative to its baseline origin
    bool from_font;
};

Glyph measure_glyph(int px) {
    const QString family = icon_family();
    if (family.isEmpty()) return {QFont(), QRectF(0, -px, px, px), false};
    QFont font(family);
    font.setPixelSize(px);
    const char32_t glyph = FlashingPointLabel::GLYPH;
    const QRectF ink = QFontMetricsF(font).tightBoundingRect(QString::fromUcs4(&glyph, 1));
    if (ink.isEmpty()) return {QFont(), QRectF(0, -px, px, px), false};
    return {font, ink, true};
}

// Measured once per density (main thread only).
const Glyph& full_size_glyph() {
    static int measured_px = -1;
    static Glyph glyph;
    // A font's pixel size must be above zero, hence the lower bound of 1. measured_px starts at
    // -1, so the first call measures.
    const int px = std::max(1, static_cast<int>(dp(FlashingPointLabel::GLYPH_DP)));
    if (px != measured_px) {
        glyph = measure_glyph(px);
        measured_px = px;
    }
    return glyph;
}

// The scale of the full-size glyph in the dot's box and where its drawn area lands.
struct Placement {
    double scale;
    QRectF disc;
};

Placement place(const Glyph& glyph, const QRectF& box, Qt::Alignment alignment) {
    // Each dot keeps half the gap on its own side, so two touching boxes together leave the whole
    // GAP_DP between their discs.
    const double margin = dp(FlashingPointLabel::GAP_DP) / 2;
    const QRectF room = box.adjusted(margin, margin, -margin, -margin);
    // The glyph is shrunk to fit but never enlarged. With one pixel per dp, a 60 by 40 box leaves
    // a room of 54 by 34; an ink of 50 by 50 gets min(1, 1.08, 0.68) = 0.68 and a disc of 34 by
    // 34. A box narrower than the gap has negative room, which is raised to 0, and paintEvent()
    // then draws nothing.
    const double scale = std::max(
        0.0, std::min({1.0, room.width() / glyph.ink.width(), room.height() / glyph.ink.height()}));
    QRectF disc(0, 0, glyph.ink.width() * scale, glyph.ink.height() * scale);
    disc.moveCenter(room.center());
    // The disc starts centred and each flag moves it along one axis only, so AlignLeft alone keeps
    // it centred vertically.
    if (alignment & Qt::AlignLeft) disc.moveLeft(room.left());
    if (alignment & Qt::AlignRight) disc.moveRight(room.right());
    if (alignment & Qt::AlignTop) disc.moveTop(room.top());
    if (alignment & Qt::AlignBottom) disc.moveBottom(room.bottom());
    return {scale, disc};
}
}  // namespace

QRectF FlashingPointLabel::disc_rect() const { return place(full_size_glyph(), QRectF(rect()), alignment_).disc; }

void FlashingPointLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Glyph& glyph = full_size_glyph();
    const Placement at = place(glyph, QRectF(rect()), alignment_);
    if (at.scale <= 0) return;
    if (!glyph.from_font) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawEllipse(at.disc);
        return;
    }
    // The full-size glyph, scaled about its drawn area's corner into the disc.
    painter.translate(at.disc.topLeft());
    painter.scale(at.scale, at.scale);
    painter.setFont(glyph.font);
    painter.setPen(color_);
    // drawText() takes the baseline origin, so the ink's offset is taken away: an ink starting at
    // (2, -45) is drawn from (-2, 45) and its corner lands on the translated origin.
    painter.drawText(-glyph.ink.topLeft(), QString::fromUcs4(&GLYPH, 1));
}

void FlashingPointLabel::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void FlashingPointLabel::mouseReleaseEvent(QMouseEvent* event) {
    // A tap needs the left button both ways and a release inside the widget; sliding off before
    // letting go calls it off.
    const bool tap = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    // This goes last, with pressed_ already cleared, because the signals and the handler run
    // arbitrary code.
    if (tap) on_release();
}

}  // namespace rvx
