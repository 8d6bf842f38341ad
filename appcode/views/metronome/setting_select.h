#pragma once
#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <array>

#include "appcode/utils/tab_protocol.h"
#include "appcode/views/metronome/triangle_geometry.h"
#include "appcode/widgets/text_style.h"

namespace rvx {

// One of the tab's three value displays that choose which value - and + change; the three form a
// radio group among their parent's children.
class LabelMetronomeSettingSelect : public QWidget {
public:
    explicit LabelMetronomeSettingSelect(QWidget* parent = nullptr);

    QString text() const { return text_; }
    void set_text(const QString& text);
    QString group() const { return group_; }
    void set_group(const QString& group) { group_ = group; }
    QString mode() const { return mode_; }
    void set_mode(const QString& mode) { mode_ = mode; }
    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    SelectorHost* w_root() const { return w_root_; }
    void set_w_root(SelectorHost* root) { w_root_ = root; }
    // Its text's style; the colour follows enabled (white, else grey).
    const TextStyle& text_style() const { return style_; }
    void set_text_style(const TextStyle& style);

    // Makes this the only enabled selector of its group among its parent's children.
    void switch_radio();
    // A press: selects this selector, subject to the double-tap preference.
    void on_press();
    // Whether a point (local coordinates) lies on this selector's area.
    virtual bool hit(const QPointF& local) const { return rect().contains(local.toPoint()); }

protected:
    virtual void on_enabled_changed() {}
    QColor text_color() const { return style_.color; }
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Draws the text in its style (or in style) inside box.
    void paint_text(QPainter& painter, const QRectF& box) const;
    void paint_text(QPainter& painter, const QRectF& box, const TextStyle& style) const;

    QString text_;

private:
    QString group_;
    QString mode_;
    bool enabled_ = false;
    SelectorHost* w_root_ = nullptr;
    TextStyle style_;
};

// Half of a rectangle cut along its diagonal: the upper-left half (left_side) or the lower-right
// one. Two of them share one rectangle; each takes only touches strictly inside its own triangle.
// Its text stands in its corner at 50 dp, 30 dp from the sides and 20 dp from the top or bottom;
// where that would reach across the diagonal (twelve beats on the kiosk) the padding shrinks, down
// to 10 dp, and then the font, so the text stays inside its own triangle.
class TriangleButton : public LabelMetronomeSettingSelect {
public:
    explicit TriangleButton(bool left_side, QWidget* parent = nullptr);
    bool left_side() const { return left_side_; }
    // The font size and padding the text is drawn with at the present size and text.
    TriangleText text_setting() const;
    // Corners in y-up coordinates of the widget's own rectangle.
    const std::array<double, 6>& points() const { return points_; }
    QColor triangle_color() const;
    bool hit(const QPointF& local) const override;
    void update_triangle();

protected:
    void on_enabled_changed() override { update_triangle(); }
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool left_side_;
    std::array<double, 6> points_{};
    // text_setting() as last worked out, and what it was worked out for.
    struct FittedFor {
        QString text;
        QSize size;
        QFont font;
        double dp_unit = 0;
        bool operator==(const FittedFor&) const = default;
    };
    mutable TriangleText fitted_;
    mutable FittedFor fitted_for_;
};

// The free-position area between - and +: both triangles on its left half, the tempo display on the
// right half. It receives the touches meant for the triangles (which let mouse events through) and
// offers each to them in reverse order of adding, the first whose triangle holds it taking it.
class MetronomeCentralArea : public QWidget {
public:
    explicit MetronomeCentralArea(QWidget* parent = nullptr);
    void add_triangle(TriangleButton* triangle);
    void set_tempo_display(QWidget* display);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::vector<TriangleButton*> triangles_;
    QWidget* tempo_display_ = nullptr;
};

}  // namespace rvx
