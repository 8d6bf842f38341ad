#pragma once
#include "appcode/views/screen_manager.h"

namespace rvx {

class MainApp;

// Base of the secondary screens, on the dark ground of the hub's colour with white window text:
// builds its content in init() on its first display; back() closes it.
class RvxScreen : public Screen {
    Q_OBJECT
public:
    explicit RvxScreen(const QString& name, QWidget* parent = nullptr);
    bool initialized = false;
    MainApp* app = nullptr;
    // Builds the content. This one only marks the screen initialised; a later call changes nothing
    // and says "already initialized" in debug mode.
    virtual void init();
    void on_enter() override;
    void back();

protected:
    // The start of an init() that runs once: true, with the debug line, when it has run before.
    bool already_initialized() const;
};

}  // namespace rvx
