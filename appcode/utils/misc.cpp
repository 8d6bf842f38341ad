/*
 * Gathers helpers around the running MainApp, the Platform instance and the file system.
 * print_line, print_warning and Qt's message handler all end in write_line_to, where one mutex
 * orders the lines and warnings may go to a kept copy of standard error. The application is looked
 * up anew at each call: without one, debug counts as off and preferences fall back to their
 * defaults, while the dot colour and the platform icon throw.
 */
#include "appcode/utils/misc.h"

#include <QUrl>
#include <QtGlobal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

#include "appcode/const.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/platform.h"

namespace rvx {
namespace {
// One lock for both streams, so lines of different threads never interleave.
std::mutex g_output_mutex;
// Standard error as it was when the first StandardErrorKept was made, while any is alive.
std::FILE* g_kept_stderr = nullptr;
// Guards alive now; like g_kept_stderr it is touched only under g_output_mutex.
int g_kept_count = 0;

void write_line_to(std::FILE* stream, const std::string& line) {
    std::lock_guard<std::mutex> lock(g_output_mutex);
    // Chosen under the lock, so the last guard's destructor cannot close the copy while a line is
    // being written. Standard output is never redirected.
    if (stream == stderr && g_kept_stderr) stream = g_kept_stderr;
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

void qt_message_line(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QString line = qFormatLogMessage(type, context, message);
    // A null result means Qt's message pattern yields nothing to print; an empty but non-null one
    // still gives a blank line.
    if (!line.isNull()) print_warning(line.toStdString());
}
}  // namespace

StandardErrorKept::StandardErrorKept() {
    std::lock_guard<std::mutex> lock(g_output_mutex);
    if (g_kept_count++ > 0) return;
    // Text still buffered in stderr goes out first, ahead of lines written through the copy.
    std::fflush(stderr);
    const int copy = dup(STDERR_FILENO);
    if (copy >= 0) {
        // On success the stream owns the descriptor and fclose releases both; on failure the
        // descriptor must be closed here. Either way of failing leaves g_kept_stderr null, and
        // warnings keep going to plain stderr.
        g_kept_stderr = fdopen(copy, "w");
        if (!g_kept_stderr) close(copy);
    }
}

StandardErrorKept::~StandardErrorKept() {
    std::lock_guard<std::mutex> lock(g_output_mutex);
    if (--g_kept_count > 0 || !g_kept_stderr) return;
    std::fclose(g_kept_stderr);
    g_kept_stderr = nullptr;
}

void print_qt_messages() { qInstallMessageHandler(qt_message_line); }

bool debug_enabled() {
    const MainApp* app = MainApp::get_running_app();
    return app && app->debug;
}

void print_line(const std::string& line) { write_line_to(stdout, line); }

void print_warning(const std::string& line) { write_line_to(stderr, line); }

void detail::write_line(const std::string& line) { print_line(line); }

QColor get_flashing_dot_color(int strength, bool lit) {
    const MainApp* app = MainApp::get_running_app();
    if (!app) throw std::out_of_range("no running application");
    const DotColors& c = app->color_pallet.dots.at(strength);
    return lit ? c.light : c.dark;
}

QColor get_flashing_dot_color(int strength, const std::string& mode) {
    if (mode == "light") return get_flashing_dot_color(strength, true);
    if (mode == "dark") return get_flashing_dot_color(strength, false);
    throw std::out_of_range("no dot colour mode " + mode);
}

// Without this overload a literal such as "dark" would pick the bool version, since pointer to
// bool is a standard conversion and ranks above the one to std::string, and the dot would be lit.
// A null mode becomes empty text and throws.
QColor get_flashing_dot_color(int strength, const char* mode) {
    return get_flashing_dot_color(strength, std::string(mode ? mode : ""));
}

std::optional<bool> get_preference(const std::string& preference_name) {
    if (const MainApp* app = MainApp::get_running_app()) {
        const Json& prefs = app->preferences;
        if (prefs.is_object()) {
            auto it = prefs.find(preference_name);
            // A stored switch wins over the default whatever it holds.
            if (it != prefs.end()) {
                if (it->is_boolean()) return it->get<bool>();
                // Any number but zero means true, so 0.5 does too. A stored null, next, ends the
                // lookup with nullopt and the default is not consulted.
                if (it->is_number()) return it->get<double>() != 0;
                if (it->is_null()) return std::nullopt;
            }
        }
    }
    for (const auto& [name, value] : DEFAULT_PREFERENCES_VALUE())
        if (name == preference_name) return value;
    return std::nullopt;
}

QString truncate_text(const QString& text, int length) {
    if (length <= 0) length = 60;
    // Counted in characters (code points), not UTF-16 units.
    const QList<uint> chars = text.toUcs4();
    if (chars.size() <= length) return text;
    // The dots come on top of length: "abcdefg" cut to 5 gives "abcde...", eight characters.
    // Cutting code points also keeps a surrogate pair whole.
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), length) + "...";
}

QString get_platform_icon() {
    static const std::vector<std::pair<std::string, char32_t>> glyphs = {
        {"linux", U'\uF17C'}, {"android", U'\uF17B'}, {"ios", U'\uF179'},
        {"windows", U'\uF17A'}, {"raspberry", U'\u0F01'},
    };
    const MainApp* app = MainApp::get_running_app();
    if (!app) throw std::logic_error("get_platform_icon needs a running application");
    for (const auto& [device, glyph] : glyphs)
        if (device == app->device) return QString::fromUcs4(&glyph, 1);
    return QStringLiteral("x");
}

void android_hide_system_bars() { Platform::instance().hide_system_bars(); }

void open_play_store() {
    print_line("open ANDROID store");
    Platform::instance().open_url(QString::fromStdString(play_store_url()));
}

void open_appstore() {
    print_line("open IOS store");
    Platform::instance().open_url(QString::fromStdString(app_store_url()));
}

std::optional<bool> keeper_handler(const std::string& keeper_file, const std::string& method,
                                   std::optional<bool> state) {
    namespace fs = std::filesystem;
    const fs::path path(keeper_file);
    if (method == "get") return fs::exists(path);
    if (method != "set") return std::nullopt;
    if (state.value_or(false)) {
        if (!fs::exists(path)) {
            // Append mode creates the file yet does not truncate one that appeared after the
            // check.
            std::ofstream create(path, std::ios::app);
            if (!create)
                throw fs::filesystem_error("cannot create flag file", path,
                                           std::error_code(errno, std::generic_category()));
        } else {
            // A flag already set keeps its contents and only gets a new modification time.
            fs::last_write_time(path, fs::file_time_type::clock::now());
        }
    } else {
        // Removing a file that does not exist is no error, so a flag may be cleared twice.
        fs::remove(path);
    }
    return std::nullopt;
}

}  // namespace rvx
