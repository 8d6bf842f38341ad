#pragma once
#include <QPointer>
#include <QWidget>

class QPushButton;

namespace rvx {

// The lock overlay: covers the whole window, tinted black at 0.1, takes every touch; only an
// invisible 64 dp square button in the bottom-left corner reacts, and its press unlocks.
class ScreenLock : public QWidget {
    Q_OBJECT
public:
    explicit ScreenLock(QWidget* root);
    void open();
    void dismiss();
    bool is_open() const { return isVisible(); }
    QPushButton* unlock_button() const { return unlock_button_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* unlock_button_ = nullptr;
};

}  // namespace rvx
