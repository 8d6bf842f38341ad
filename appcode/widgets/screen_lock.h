#pragma once
#include "appcode/widgets/overlay.h"

class QPushButton;

namespace rvx {

// The lock overlay: covers the whole window, tinted black at 0.1, takes every touch; only an
// invisible 64 dp square button in the bottom-left corner reacts, and its press unlocks. Neither an
// outside touch nor Escape dismisses it, so it stays while the screen is locked.
class ScreenLock : public Overlay {
    Q_OBJECT
public:
    explicit ScreenLock(QWidget* root);
    QPushButton* unlock_button() const { return unlock_button_; }

protected:
    void layout_content() override;

private:
    QPushButton* unlock_button_ = nullptr;
};

}  // namespace rvx
