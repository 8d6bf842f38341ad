#pragma once
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>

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

// The colour of a beat dot of strength: lit ("light") or unlit ("dark"). Throws std::out_of_range
// for a strength the colour table lacks.
QColor get_flashing_dot_color(int strength, bool lit);

// The stored preference, else its default; nullopt for a name without a default.
std::optional<bool> get_preference(const std::string& preference_name);

}  // namespace rvx
