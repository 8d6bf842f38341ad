/*
 * Paints the selectors, turns presses into mode changes and shares out the central area. A left
 * press there is moved into a triangle's own coordinates, tested by hit() and passed to
 * on_press(), which asks decide_selector_press() and then updates the radio group and the host.
 * Triangle corners are kept y-up while Qt's widget coordinates run y-down, so hit testing and
 * painting both subtract y from the height. The corners are worked out again on a resize and when
 * the enabled state changes.
 */
#include "appcode/views/metronome/setting_select.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "appcode/utils/metrics.h"
#include "appcode/utils/misc.h"
#include "appcode/views/metronome/selector_guard.h"
#include "appcode/views/metronome/triangle_geometry.h"

namespace rvx {

namespace {
QColor selector_color(bool enabled) {
    return enabled ? QColor::fromRgbF(1, 1, 1, 1) : QColor::fromRgbF(0.5, 0.5, 0.5, 1);
}
}  // namespace

LabelMetronomeSettingSelect::LabelMetronomeSettingSelect(QWidget* parent) : QWidget(parent) {
    style_.color = selector_color(false);
    style_.font_size = 50;
}

void LabelMetronomeSettingSelect::set_text(const QString& text) {
    if (text_ == text) return;
    text_ = text;
    update();
}

void LabelMetronomeSettingSelect::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    style_.color = selector_color(on);
    // Runs after the flag and colour are stored, so an override that reads enabled() sees the new
    // state.
    on_enabled_changed();
    update();
}

void LabelMetronomeSettingSelect::set_text_style(const TextStyle& style) {
    style_ = style;
    // The colour in the given style is overwritten, so a caller cannot break the link between
    // colour and enabled state.
    style_.color = selector_color(enabled_);
    update();
}

void LabelMetronomeSettingSelect::paint_text(QPainter& p, const QRectF& box) const { paint_text(p, box, style_); }

void LabelMetronomeSettingSelect::paint_text(QPainter& p, const QRectF& box, const TextStyle& style) const {
    p.setFont(style.font(p.font()));
    p.setPen(style.color);
    p.drawText(box, static_cast<int>(style.alignment), text_);
}

void LabelMetronomeSettingSelect::switch_radio() {
    if (QWidget* parent = parentWidget()) {
        for (QObject* child : parent->children()) {
            auto* sel = dynamic_cast<LabelMetronomeSettingSelect*>(child);
            // A selector without a group matches nobody, so it neither clears others nor is
            // cleared by them. This selector may be switched off here too; the call after the loop
            // turns it on again.
            if (sel && !sel->group_.isEmpty() && sel->group_ == group_) sel->set_enabled(false);
        }
    }
    set_enabled(true);
}

void LabelMetronomeSettingSelect::on_press() {
    const bool guard = get_preference("force_double_tap_in_normal_mode").value_or(false);
    // Read before the host's last touch is updated below; otherwise the first press would already
    // count as the second. With the guard on, press one finds another last touch and is only
    // remembered, and press two finds this selector and selects it.
    const bool last_is_self = w_root_ && w_root_->last_touch() == this;
    const SelectorPress press = decide_selector_press(enabled_, guard, last_is_self);
    if (press.select) {
        switch_radio();
        if (w_root_) w_root_->set_mode(mode_);
    }
    if (press.remember_as_last && w_root_) w_root_->set_last_touch(this);
}

void LabelMetronomeSettingSelect::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !hit(event->position())) {
        // An ignored press goes on to the parent widget.
        event->ignore();
        return;
    }
    event->accept();
    on_press();
}

void LabelMetronomeSettingSelect::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint_text(p, rect());
}

TriangleButton::TriangleButton(bool left_side, QWidget* parent)
    : LabelMetronomeSettingSelect(parent), left_side_(left_side) {
    set_text_style({.font_size = dp(50),
                    .alignment = left_side ? (Qt::AlignTop | Qt::AlignLeft) : (Qt::AlignBottom | Qt::AlignRight)});
    // Touches reach the triangle through MetronomeCentralArea, which tests the exact area.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor TriangleButton::triangle_color() const {
    // A disabled triangle is filled with full transparency, so it is still drawn but leaves no
    // mark.
    return enabled() ? QColor::fromRgbF(1, 1, 1, 0.05) : QColor::fromRgbF(1, 1, 1, 0);
}

void TriangleButton::update_triangle() {
    points_ = triangle_points(left_side_, 0, 0, width(), height());
    update();
}

bool TriangleButton::hit(const QPointF& local) const {
    // Flips y to match the stored corners: at height 100, a touch 10 below the top is tested at y
    // 90.
    return point_in_triangle(local.x(), height() - local.y(), points_);
}

void TriangleButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    update_triangle();
}

TriangleText TriangleButton::text_setting() const {
    // Everything the fit depends on goes into this key, including the size of one dp, so a change
    // of scale refits the text even when the widget keeps its size. Repaints with an equal key
    // reuse the last result.
    const FittedFor now{text_, size(), text_style().font(font()), dp(1)};
    if (fitted_for_ == now) return fitted_;
    const TextInk ink = [this](double font_size) {
        TextStyle style = text_style();
        style.font_size = font_size;
        const QFontMetricsF metrics(style.font(font()));
        // This rectangle is measured from the start of the baseline; the lines below shift it to
        // be measured from the corner the text is aligned to.
        const QRectF tight = metrics.tightBoundingRect(text_);
        // drawText puts the baseline at the line's top plus the ascent, or its bottom less the descent.
        if (left_side_) return tight.translated(0, metrics.ascent());
        // Puts the line's right end and bottom at the origin: with an advance of 40 and a descent
        // of 10, the ink moves 40 left and 10 up.
        return tight.translated(-metrics.horizontalAdvance(text_), -metrics.descent());
    };
    const TriangleTextRule rule{.wanted = {dp(50), dp(30), dp(20)},
                                .least_pad = dp(10),
                                .least_font = dp(20),
                                .clearance = dp(4),
                                .line_inset = dp(10)};
    fitted_ = fit_triangle_text(left_side_, width(), height(), ink, rule);
    fitted_for_ = now;
    return fitted_;
}

void TriangleButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double h = height();
    QPainterPath path;
    path.moveTo(points_[0], h - points_[1]);
    path.lineTo(points_[2], h - points_[3]);
    path.lineTo(points_[4], h - points_[5]);
    path.closeSubpath();
    p.fillPath(path, triangle_color());

    const TriangleText setting = text_setting();
    TextStyle style = text_style();
    style.font_size = setting.font_size;
    // The padding is taken off all four sides, but the alignment means only the two sides at the
    // text's own corner set its position.
    paint_text(p, QRectF(rect()).adjusted(setting.pad_x, setting.pad_y, -setting.pad_x, -setting.pad_y), style);

    // The diagonal between the two halves, 10 dp short of the corners.
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.05), 2));
    p.drawLine(QPointF(dp(10), h - dp(10)), QPointF(width() - dp(10), dp(10)));
}

MetronomeCentralArea::MetronomeCentralArea(QWidget* parent) : QWidget(parent) {}

void MetronomeCentralArea::add_triangle(TriangleButton* triangle) {
    // Reparenting makes the triangles siblings, which is where switch_radio() looks for the rest
    // of a group. Their geometry is set only by resizeEvent.
    triangle->setParent(this);
    triangles_.push_back(triangle);
}

void MetronomeCentralArea::set_tempo_display(QWidget* display) {
    display->setParent(this);
    tempo_display_ = display;
}

void MetronomeCentralArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int half = width() / 2;
    for (TriangleButton* t : triangles_) t->setGeometry(0, 0, half, height());
    // Placed from the right edge, so with an odd width such as 401 the halves are 200 each and the
    // spare pixel column lies between them.
    if (tempo_display_) tempo_display_->setGeometry(width() - half, 0, half, height());
}

void MetronomeCentralArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        for (auto it = triangles_.rbegin(); it != triangles_.rend(); ++it) {
            TriangleButton* t = *it;
            // The triangles share one rectangle, so this test only rules out hidden ones and
            // presses outside the left half; hit() tells the halves apart.
            if (!t->isVisible() || !QRectF(t->geometry()).contains(event->position())) continue;
            const QPointF local = event->position() - QPointF(t->pos());
            if (t->hit(local)) {
                event->accept();
                t->on_press();
                return;
            }
        }
    }
    event->ignore();
}

}  // namespace rvx
