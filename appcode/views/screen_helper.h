#pragma once
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "appcode/views/screen_manager.h"

namespace rvx {

// Registry of the secondary screens, opened by name over the hub and closed by their back button.
// A screen is built anew at every opening and removed at its closing.
class ScreenHelper {
public:
    using Factory = std::function<Screen*(const QString& name)>;

    // Registered name -> screen class (as a factory), in registration order.
    static std::vector<std::pair<QString, Factory>>& screen_mapper();
    static void register_screen(const QString& name, Factory factory);
    // Registers the screen class S under S::NAME, built with its name: what the shell's _init_screens
    // does for each secondary screen.
    template <typename S>
    static void register_screen() {
        register_screen(QString(S::NAME), [](const QString& name) -> Screen* { return new S(name); });
    }
    static bool is_registered(const QString& name);

    // Shows a new screen of the registered name; false when the name is not registered.
    static bool open(const QString& screen_to_open);
    // Returns to the screen shown before the last open and removes the opened one.
    static void close();

    static std::optional<QString> last_opened_screen;
    static QPointer<Screen> opened_screen;
};

}  // namespace rvx
