#pragma once
#include "appcode/views/screen_manager.h"

namespace rvx {

class MainApp;

// The dark ground of the secondary screens (the hub's colour), white window text.
void paint_screen_background(QWidget* screen);

// Base of the secondary screens: builds its content in init() on its first display; back() closes it.
class RvxScreen : public Screen {
    Q_OBJECT
public:
    explicit RvxScreen(const QString& name, QWidget* parent = nullptr);
    bool initialized = false;
    MainApp* app = nullptr;
    virtual void init() {}
    void on_enter() override;
    void back();
};

}  // namespace rvx
