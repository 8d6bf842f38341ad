#include "appcode/utils/misc.h"

#include <mutex>
#include <stdexcept>

#include "appcode/const.h"
#include "appcode/utils/main_app.h"

namespace rvx {
namespace {
std::mutex g_stdout_mutex;
}

bool debug_enabled() {
    const MainApp* app = MainApp::get_running_app();
    return app && app->debug;
}

void print_line(const std::string& line) {
    std::lock_guard<std::mutex> lock(g_stdout_mutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void detail::write_line(const std::string& line) { print_line(line); }

QColor get_flashing_dot_color(int strength, bool lit) {
    const MainApp* app = MainApp::get_running_app();
    if (!app) throw std::out_of_range("no running application");
    const DotColors& c = app->color_pallet.dots.at(strength);
    return lit ? c.light : c.dark;
}

std::optional<bool> get_preference(const std::string& preference_name) {
    if (const MainApp* app = MainApp::get_running_app()) {
        const Json& prefs = app->preferences;
        if (prefs.is_object()) {
            auto it = prefs.find(preference_name);
            if (it != prefs.end() && it->is_boolean()) return it->get<bool>();
        }
    }
    for (const auto& [name, value] : DEFAULT_PREFERENCES_VALUE())
        if (name == preference_name) return value;
    return std::nullopt;
}

}  // namespace rvx
