/*
 * Keeps a table of screen factories by name and uses it to put a newly built screen on the
 * application's screen manager and to take it off again. open() notes the name of the current
 * screen before it switches, and close() goes back to that name. One step is remembered: a second
 * open() overwrites both statics.
 */
#include "appcode/views/screen_helper.h"

#include "appcode/utils/main_app.h"
#include "appcode/utils/misc.h"

namespace rvx {

std::optional<QString> ScreenHelper::last_opened_screen;
QPointer<Screen> ScreenHelper::opened_screen;

std::vector<std::pair<QString, ScreenHelper::Factory>>& ScreenHelper::screen_mapper() {
    static std::vector<std::pair<QString, Factory>> mapper;
    return mapper;
}

// Registering a name again replaces its factory and keeps its place in the order.
void ScreenHelper::register_screen(const QString& name, Factory factory) {
    for (auto& entry : screen_mapper()) {
        if (entry.first == name) {
            entry.second = std::move(factory);
            return;
        }
    }
    screen_mapper().emplace_back(name, std::move(factory));
}

bool ScreenHelper::is_registered(const QString& name) {
    for (const auto& entry : screen_mapper())
        if (entry.first == name) return true;
    return false;
}

static ScreenManager* screen_manager() {
    MainApp* app = MainApp::get_running_app();
    return app ? qobject_cast<ScreenManager*>(app->sm.data()) : nullptr;
}

bool ScreenHelper::open(const QString& screen_to_open) {
    ScreenManager* sm = screen_manager();
    if (!sm) return false;
    Factory factory;
    for (const auto& entry : screen_mapper())
        if (entry.first == screen_to_open) factory = entry.second;
    if (!factory) {
        debug_print("no screen registered as", screen_to_open);
        return false;
    }
    last_opened_screen = sm->current();
    sm->transition = ScreenTransitions::ENTER;
    Screen* screen = factory(screen_to_open);
    opened_screen = screen;
    // Adding comes before switching, because set_current() ignores a name it cannot find.
    sm->add_widget(screen);
    sm->set_current(screen_to_open);
    return true;
}

void ScreenHelper::close() {
    ScreenManager* sm = screen_manager();
    if (!sm || !last_opened_screen) return;
    // set_current() reads the duration as it starts, so DEFAULT can be restored right after it.
    sm->transition = ScreenTransitions::CLOSE;
    sm->set_current(*last_opened_screen);
    sm->transition = ScreenTransitions::DEFAULT;
    // Removed after the switch, so the fade could still take its picture.
    if (opened_screen) sm->remove_widget(opened_screen);
}

}  // namespace rvx
