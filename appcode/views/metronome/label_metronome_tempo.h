#pragma once
#include <vector>

#include "appcode/views/metronome/joystick_behaviour.h"
#include "appcode/views/metronome/setting_select.h"

namespace rvx {

// What the tempo display needs of its tab beyond selection.
class TempoHost : public SelectorHost {
public:
    virtual int current_tempo() const = 0;
    virtual void set_current_tempo(long long value) = 0;
};

// The tempo display: a setting selector that also carries the tempo dial. Circling a finger about
// its centre proposes half steps of the tempo (1.5 degrees each, clockwise up); the tab's tempo
// changes on every whole value. A grey line along the border shows the dial's position while the
// preference "enable_tempo_dial" is on.
class LabelMetronomeTempo : public LabelMetronomeSettingSelect {
public:
    static constexpr double segment_width = 2;                  // pixels
    static constexpr double circumference_position_offset = 60;  // pixels

    explicit LabelMetronomeTempo(TempoHost* root, QWidget* parent = nullptr);

    // Proposes a dial value (whole or half); a whole one within bounds becomes the tab's tempo.
    void on_set_new_value(double value);
    // Redraws (or, with the dial preference off, clears) the border line.
    void update_view();
    void clean_arrows() { active_edge_.clear(); update(); }
    void update_active_edge();

    double new_val() const { return new_val_; }
    const JoystickDial& dial() const { return dial_; }
    // The border line in y-up coordinates of the widget's rectangle.
    const std::vector<double>& active_edge() const { return active_edge_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double angle_of(const QPointF& local) const;

    TempoHost* host_;
    JoystickDial dial_;
    double new_val_;
    double min_;
    double max_;
    double segment_length_ = 0;
    std::vector<double> active_edge_;
};

}  // namespace rvx
