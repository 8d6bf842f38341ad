#pragma once
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "appcode/utils/tab_protocol.h"

namespace rvx {

// A beat dot: one circular glyph whose colour shows its beat's strength, lit or dark.
// lit, dimm_dot and blink may be called from any thread: each only queues its body (the method of
// the same name with a leading underscore) to the main thread, also when called there.
class FlashingPointLabel : public QWidget, public BeatDot {
    Q_OBJECT
    Q_PROPERTY(int strength READ strength WRITE set_strength NOTIFY strength_changed)
    Q_PROPERTY(int index READ index WRITE set_index NOTIFY index_changed)
    Q_PROPERTY(bool lighted_up READ lighted_up WRITE set_lighted_up NOTIFY lighted_up_changed)
    Q_PROPERTY(bool clickable READ clickable WRITE set_clickable NOTIFY clickable_changed)
    Q_PROPERTY(QObject* handler READ handler WRITE set_handler NOTIFY handler_changed)
    Q_PROPERTY(QColor color READ color NOTIFY color_changed)

public:
    static constexpr double BLINK_SECONDS = 0.05;
    static constexpr char32_t GLYPH = 0xF111;
    static constexpr double GLYPH_DP = 50;  // the glyph's size where there is room for it
    static constexpr double GAP_DP = 6;     // at least this much between the discs of neighbours

    explicit FlashingPointLabel(QWidget* parent = nullptr);
    // handler offers ClicksParamsHandler when clickable.
    FlashingPointLabel(int strength, QObject* handler, int index, bool clickable, QWidget* parent = nullptr);

    int strength() const { return strength_; }
    void set_strength(int strength);
    int index() const { return index_; }
    void set_index(int index);
    bool lighted_up() const { return lighted_up_; }
    void set_lighted_up(bool lit);
    bool clickable() const { return clickable_; }
    void set_clickable(bool clickable);
    QObject* handler() const { return handler_.data(); }
    void set_handler(QObject* handler);
    QColor color() const { return color_; }
    // Where the glyph sits in the widget's box; centred by default.
    void set_alignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return alignment_; }
    // The disc as drawn (widget coordinates): the glyph at GLYPH_DP, scaled down where the box is
    // smaller, so that it lies inside the box with GAP_DP / 2 free on each side.
    QRectF disc_rect() const;

    void lit();
    void dimm_dot();
    void blink(int strength);
    // Main thread only.
    void dimm_all();
    void on_release();

    void _lit() override;
    void _dimm_dot();
    void _blink(int strength) override;

    // The dots of a row in beat order: the row's layout order, else its child order.
    static std::vector<FlashingPointLabel*> row_dots(const QWidget* row);

    QSize sizeHint() const override;

signals:
    void strength_changed(int strength);
    void index_changed(int index);
    void lighted_up_changed(bool lit);
    void clickable_changed(bool clickable);
    void handler_changed(QObject* handler);
    void color_changed(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool in_row() const;
    void set_color(const QColor& color);
    void refresh_color();

    int strength_ = 1;
    int index_ = 0;
    bool lighted_up_ = false;
    bool clickable_ = false;
    bool pressed_ = false;
    QPointer<QObject> handler_;
    QColor color_;
    Qt::Alignment alignment_ = Qt::AlignCenter;
};

}  // namespace rvx
