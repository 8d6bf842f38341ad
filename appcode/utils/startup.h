#pragma once
#include <functional>
#include <QString>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace rvx {

// What start-up reads of the environment. Absent variables are nullopt.
struct StartupEnvironment {
    std::optional<std::string> rytmodebug;          // RYTMODEBUG
    std::optional<std::string> kivy_build;          // KIVY_BUILD
    std::optional<std::string> android_entrypoint;  // ANDROID_ENTRYPOINT (presence only)

    static StartupEnvironment from_process();
};

struct WindowSetup {
    bool managed_by_platform = false;  // android, ios: the platform sizes the window
    int width = 0;
    int height = 0;
    int minimum_width = 0;   // 0: no minimum
    int minimum_height = 0;
    bool fullscreen = false;
    bool hide_cursor = false;
};

// Everything start-up decides before the window exists; a pure function of its inputs.
struct StartupDecision {
    bool debug = false;
    std::string device;  // "android", "ios", "raspberry", "macos", "windows", "linux"
    bool change_working_folder = false;
    WindowSetup window;
    std::string keyboard_mode;  // "systemandmulti" on the kiosk, else empty
    std::map<std::string, std::string> set_environment;  // variables to set, overwriting
    bool debug_log_level = false;  // debug level for the database logger, else warnings only
};

inline constexpr const char* VERSION = "1.5.5";
inline constexpr const char* WINDOW_TITLE = "Rytmovex";
inline constexpr const char* ICON_RELATIVE_PATH = "res/img/icon.png";

// host_name: the machine's network host name; os_name: the operating system's name in any case
// ("Linux", "Darwin", "Windows", "winnt", ...).
StartupDecision decide_startup(const StartupEnvironment& env, const std::string& host_name,
                               const std::string& os_name);

// The five lines printed when debug mode is on.
std::vector<std::string> debug_banner();

// 800 x 360, never smaller.
void set_window_size_on_desktop(QWidget& window);
// Size, minimum size, full screen and cursor of the root window for the decided device.
void apply_window_setup(QWidget& window, const WindowSetup& setup);

// Enables debug and info output of the database logger (lc_db, log.h), or leaves warnings and
// errors only. The GUI framework's own categories (qt.*) keep Qt's defaults.
void set_requested_log_level(bool debug);

// The folder of the running program, known before Qt starts (where the system tells it, as Linux's
// /proc/self/exe does); empty elsewhere.
QString executable_dir();

// With RVX_FIRST_FRAME_STAMP naming a file (the start-up benchmark), writes the present moment there
// as nanoseconds of the monotonic clock (std::chrono::steady_clock); nothing otherwise.
void write_first_frame_stamp();

// Once window's first frame is painted (the event loop's next turn after the first paint of a widget
// of the window, when the whole frame is drawn and handed to the screen): write_first_frame_stamp(),
// then then(). The program closes its window there under RVX_QUIT_AFTER_FIRST_FRAME, and the
// start-up benchmark's reference windows quit.
void after_first_frame(QWidget* window, std::function<void()> then);

}  // namespace rvx
