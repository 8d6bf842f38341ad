/*
 * Connects mouse input to the dial and the dial to the tab's tempo. A press inside the widget arms
 * the dial, moves turn into half steps on a private value, and the host hears of that value only
 * when it is whole. Each move also recomputes the border line, which paintEvent draws over the
 * inherited label.
 */
#include "appcode/views/metronome/label_metronome_tempo.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "appcode/const.h"
#include "appcode/utils/metrics.h"
#include "appcode/utils/misc.h"

namespace rvx {

namespace {
bool dial_on() { return get_preference("enable_tempo_dial").value_or(true); }
}  // namespace

LabelMetronomeTempo::LabelMetronomeTempo(TempoHost* root, QWidget* parent)
    : LabelMetronomeSettingSelect(parent),
      host_(root),
      new_val_(root ? root->current_tempo() : MetronomeConst::DEFAULT_TEMPO),
      min_(MetronomeConst::MINIMUM_TEMPO),
      max_(MetronomeConst::MAXIMUM_TEMPO) {
    set_w_root(root);
    set_text_style({.font_size = dp(60)});
}

// From 120, one step up stores 120.5 and tells the host nothing; the next reaches 121 and sets the
// tempo. A value out of bounds is dropped and new_val_ stays, so turning back takes effect at
// once.
void LabelMetronomeTempo::on_set_new_value(double value) {
    if (value < min_ || value > max_) return;
    new_val_ = value;
    if (std::fmod(new_val_, 1.0) == 0.0 && host_) host_->set_current_tempo(static_cast<long long>(new_val_));
}

void LabelMetronomeTempo::update_view() {
    if (!dial_on()) {
        clean_arrows();
        return;
    }
    segment_length_ = width() / 2.0;
    update_active_edge();
}

void LabelMetronomeTempo::update_active_edge() {
    active_edge_ = active_edge_points(dial_.angle, 0, 0, width(), height(), segment_length_,
                                      circumference_position_offset);
    update();
}

double LabelMetronomeTempo::angle_of(const QPointF& local) const {
    // Qt's y grows downwards, so it is flipped to the y-up system that the dial's angles use.
    return calculate_angle(width() / 2.0, height() / 2.0, local.x(), height() - local.y());
}

void LabelMetronomeTempo::mousePressEvent(QMouseEvent* event) {
    if (dial_on() && rect().contains(event->position().toPoint())) dial_.touch_down(angle_of(event->position()));
    LabelMetronomeSettingSelect::mousePressEvent(event);
}

void LabelMetronomeTempo::mouseMoveEvent(QMouseEvent* event) {
    if (!dial_on() || !dial_.enable_drag) {
        // An ignored mouse event goes on to the parent widget.
        event->ignore();
        return;
    }
    const int step = dial_.touch_move(angle_of(event->position()));
    if (step > 0) on_set_new_value(new_val_ + 0.5);
    if (step < 0) on_set_new_value(new_val_ - 0.5);
    update_active_edge();
    event->accept();
}

void LabelMetronomeTempo::mouseReleaseEvent(QMouseEvent* event) {
    dial_.touch_up();
    event->ignore();
}

void LabelMetronomeTempo::resizeEvent(QResizeEvent* event) {
    LabelMetronomeSettingSelect::resizeEvent(event);
    update_view();
}

void LabelMetronomeTempo::paintEvent(QPaintEvent* event) {
    {
        QPainter p(this);
        p.fillRect(rect(), enabled() ? QColor::fromRgbF(1, 1, 1, 0.05) : QColor::fromRgbF(1, 1, 1, 0));
    }
    LabelMetronomeSettingSelect::paintEvent(event);
    if (active_edge_.size() < 4) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgbF(0.6, 0.6, 0.6, 1), segment_width));
    const double h = height();
    // Each pair of neighbouring points is one line. Eight numbers give three lines, the middle one
    // of zero length because the corner is listed twice.
    for (std::size_t i = 0; i + 3 < active_edge_.size(); i += 2)
        p.drawLine(QPointF(active_edge_[i], h - active_edge_[i + 1]), QPointF(active_edge_[i + 2], h - active_edge_[i + 3]));
}

}  // namespace rvx
