/*
 * Works out how the program starts on this machine, shapes the root window to match and records
 * when its first frame has been painted. The environment is read into a plain struct, which
 * decide_startup combines with the host and system names without changing anything outside its
 * result. The window part of that result is what apply_window_setup takes. The first-frame watch
 * stands apart: it listens to application events until the window paints once, then writes the
 * stamp and runs the caller's function from the event loop.
 */
#include "appcode/utils/startup.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <cstdlib>

#include "appcode/utils/clock.h"
#include "appcode/utils/log.h"

namespace rvx {
namespace {

// Watches the paints of one window until its first; see after_first_frame.
class FirstFrameWatch : public QObject {
public:
    // The window is the parent, so one destroyed before it ever paints takes the watch with it.
    // The filter sits on the application because child widgets get paint events of their own,
    // which a filter on the window alone would miss.
    FirstFrameWatch(QWidget* window, std::function<void()> then) : QObject(window), window_(window), then_(std::move(then)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget && widget->window() == window_) {
            // Removed first, so that a second paint cannot schedule the work again with then_
            // already moved out.
            qApp->removeEventFilter(this);
            // The paint under way draws the whole frame; it is on screen once control is back in
            // the event loop.
            Clock::instance().schedule_once(
                [then = std::move(then_)] {
                    write_first_frame_stamp();
                    if (then) then();
                },
                0, window_);
            // Deferred, because this object is still inside its own eventFilter.
            deleteLater();
        }
        // The event goes on to its receiver; true would swallow the very paint being waited for.
        return false;
    }

private:
    QWidget* window_;
    std::function<void()> then_;
};

std::optional<std::string> env_value(const char* name) {
    // A variable that is set but empty gives an empty string, not nullopt, so decide_startup still
    // counts such an ANDROID_ENTRYPOINT as present.
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Searching backwards from position 0 can match only at the start, so "darwin" does not count as
// beginning with "win".
bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

constexpr int kDesktopWidth = 800;
constexpr int kDesktopHeight = 360;

WindowSetup desktop_window() {
    WindowSetup w;
    w.width = w.minimum_width = kDesktopWidth;
    w.height = w.minimum_height = kDesktopHeight;
    return w;
}

}  // namespace

StartupEnvironment StartupEnvironment::from_process() {
    return {env_value("RYTMODEBUG"), env_value("KIVY_BUILD"), env_value("ANDROID_ENTRYPOINT")};
}

StartupDecision decide_startup(const StartupEnvironment& env, const std::string& host_name,
                               const std::string& os_name) {
    StartupDecision d;
    d.debug = env.rytmodebug && *env.rytmodebug == "1";

    if (env.kivy_build && *env.kivy_build == "ios") d.device = "ios";
    // Tested last, so android wins when both variables point to a device.
    if (env.android_entrypoint) d.device = "android";

    if (d.device == "android") {
        d.window.managed_by_platform = true;
        d.set_environment["AAUDIO_LOG_LEVEL"] = "0";
    } else if (d.device == "ios") {
        d.window.managed_by_platform = true;
    } else {
        // All three tests are made before any of them is used.
        const bool raspberry = starts_with(host_name, "rytmovex");
        const std::string os = lower(os_name);
        const bool macos = os == "darwin";
        const bool windows = starts_with(os, "win");
        d.change_working_folder = true;
        // The host name outranks the system name: "rytmovex7" on "Linux" gives raspberry. The
        // minimum sizes stay 0 here, which makes apply_window_setup use the plain resize.
        if (raspberry) {
            d.device = "raspberry";
            d.keyboard_mode = "systemandmulti";
            d.window.width = 480;
            d.window.height = 320;
            d.window.fullscreen = true;
            d.window.hide_cursor = true;
        } else {
            d.device = macos ? "macos" : windows ? "windows" : "linux";
            d.window = desktop_window();
        }
    }

    d.debug_log_level = d.debug;
    if (!d.debug) d.set_environment["PYGAME_HIDE_SUPPORT_PROMPT"] = "hide";
    return d;
}

std::vector<std::string> debug_banner() {
    const std::string bangs(31, '!');
    return {bangs, bangs, "DEBUG MODE ON ", bangs, bangs};
}

void set_window_size_on_desktop(QWidget& window) {
    const int default_width = kDesktopWidth;
    const int default_height = kDesktopHeight;
    window.resize(default_width, default_height);
    window.setMinimumSize(default_width, default_height);
}

void apply_window_setup(QWidget& window, const WindowSetup& setup) {
    if (setup.managed_by_platform) return;
    // A minimum marks the desktop form. desktop_window fills it from the same constants that the
    // helper applies, so the two agree.
    if (setup.minimum_width > 0 || setup.minimum_height > 0) {
        set_window_size_on_desktop(window);
    } else {
        window.resize(setup.width, setup.height);
    }
    if (setup.hide_cursor) {
        // Application-wide, so text inputs do not bring their own cursor back.
        window.setCursor(Qt::BlankCursor);
        QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    }
    // Combined with the present state, so that other flags such as maximised survive.
    if (setup.fullscreen) window.setWindowState(window.windowState() | Qt::WindowFullScreen);
}

void set_requested_log_level(bool debug) {
    QLoggingCategory::setFilterRules(debug ? QStringLiteral("rytmovex.*.debug=true\nrytmovex.*.info=true")
                                           : QStringLiteral("rytmovex.*.debug=false\nrytmovex.*.info=false"));
}

void write_first_frame_stamp() {
    const QString path = qEnvironmentVariable("RVX_FIRST_FRAME_STAMP");
    if (path.isEmpty()) return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    file.write(QByteArray::number(static_cast<qint64>(std::chrono::nanoseconds(now).count())));
}

QString executable_dir() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // A system without this link sets error instead of throwing, and the caller gets an empty
    // string.
    if (error || !program.is_absolute()) return {};
    return QString::fromStdString(program.parent_path().string());
}

// No pointer is kept: the watch deletes itself after the first paint, or goes with its parent
// window.
void after_first_frame(QWidget* window, std::function<void()> then) { new FirstFrameWatch(window, std::move(then)); }

}  // namespace rvx
