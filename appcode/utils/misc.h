#pragma once
#include <cstdio>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <QColor>
#include <QString>

#include "appcode/utils/json.h"

namespace rvx {

bool debug_enabled();

namespace detail {
inline void debug_write(std::ostream& out, const QString& v) { out << v.toStdString(); }
inline void debug_write(std::ostream& out, const char* v) { out << v; }
inline void debug_write(std::ostream& out, const std::string& v) { out << v; }
inline void debug_write(std::ostream& out, bool v) { out << (v ? "True" : "False"); }
inline void debug_write(std::ostream& out, const Json& v) { out << v.dump(); }
template <typename T>
void debug_write(std::ostream& out, const T& v) { out << v; }
void write_line(const std::string& line);
}  // namespace detail

// Writes the values on one line, separated by blanks, while the application runs in debug mode.
template <typename... Args>
void debug_print(const Args&... args) {
    if (!debug_enabled()) return;
    std::ostringstream out;
    bool first = true;
    ((out << (first ? "" : " "), detail::debug_write(out, args), first = false), ...);
    detail::write_line(out.str());
}

// Writes one line to standard output in every mode (flushed, so order with other output holds).
void print_line(const std::string& line);

// Writes one line to standard error in every mode: the program's warnings and errors (flushed).
void print_warning(const std::string& line);

// Qt's own messages (warnings of its platform layer, its fonts...) as printed lines: formatted as
// Qt formats them, written by print_warning. Installed first in main, before Qt starts.
void print_qt_messages();

// While one is alive, print_warning writes to a copy of standard error taken when the first was
// made: a click module's audio start mutes standard error for the whole process (the sound
// libraries' chatter), and the program's own lines of that moment must not go with it. The lines
// keep their place among the others (the copy shares standard error's destination and position).
class StandardErrorKept {
public:
    StandardErrorKept();
    ~StandardErrorKept();
    StandardErrorKept(const StandardErrorKept&) = delete;
    StandardErrorKept& operator=(const StandardErrorKept&) = delete;
};

// The colour of a beat dot of strength: lit ("light") or unlit ("dark"). Throws std::out_of_range
// for a strength the colour table lacks.
QColor get_flashing_dot_color(int strength, bool lit);
// mode is "light" or "dark"; any other text throws std::out_of_range.
QColor get_flashing_dot_color(int strength, const std::string& mode);
QColor get_flashing_dot_color(int strength, const char* mode);  // not the bool overload

// The stored preference, else its default; nullopt for a name without a default.
std::optional<bool> get_preference(const std::string& preference_name);

// Swaps the items at pos1 and pos2 in place and returns array itself. A position outside the list
// throws std::out_of_range and leaves the list as it was.
template <typename T>
std::vector<T>& swap_list_elements(std::vector<T>& array, std::size_t pos1, std::size_t pos2) {
    T second = array.at(pos2);
    T first = array.at(pos1);
    array[pos1] = std::move(second);
    array[pos2] = std::move(first);
    return array;
}

// text cut to its first length characters followed by "..." when longer; length 0 means 60.
QString truncate_text(const QString& text, int length = 0);

// Glyph of the icon font for MainApp.device; "x" for a device without one (macOS included).
QString get_platform_icon();

// Android: hides status and navigation bars (shown again for a moment by a swipe). Runs on the
// Android UI thread; the caller posts it there.
void android_hide_system_bars();

// The program's store pages in the system browser; the outcome is ignored.
void open_play_store();
void open_appstore();

// A flag kept as the existence of keeper_file. "get" gives whether it exists; "set" creates the
// file for state true and removes it for false or no state; other methods do nothing.
// File-system failures throw std::filesystem::filesystem_error.
std::optional<bool> keeper_handler(const std::string& keeper_file, const std::string& method,
                                   std::optional<bool> state = std::nullopt);

}  // namespace rvx
