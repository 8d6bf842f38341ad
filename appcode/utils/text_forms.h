#pragma once
// Text forms that peers of the program read: the JSON text of the web API's bodies, the literal
// form of byte strings in the backup document and the quoted texts of debug lines.
#include <QByteArray>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "appcode/utils/json.h"

namespace rvx {

// JSON text with ", " and ": " between items, every character outside printable ASCII escaped
// (\uXXXX, surrogate pairs beyond the BMP). A binary value is written as its bytes literal text.
std::string api_json_text(const Json& value);

// The literal form of a byte string: b'...' with printable ASCII as itself, backslash and the
// quote escaped, \t \n \r, every other byte as \xNN; double quotes when the bytes hold a single
// quote and no double quote. The empty byte string is "b''".
std::string bytes_literal(const QByteArray& bytes);
// The bytes of a literal in exactly that form; nullopt for any other text.
std::optional<QByteArray> parse_bytes_literal(std::string_view text);

// The integer a text stands for, read as Python's int() reads it: optional blanks around (ASCII
// whitespace, and the whitespace characters beyond ASCII), an optional ASCII sign, then decimal
// digits of any script with single underscores only between two digits. nullopt for any other
// text and for a value past 64 bits.
std::optional<long long> python_int_text(std::string_view utf8);

// A text quoted for a debug line: 'text', or "text" when it holds a single quote and no double
// quote; backslash, the quote and unprintable characters escaped.
std::string quoted_text(std::string_view utf8);
// {'name': 'value', ...} of the pairs in order, each side quoted as quoted_text does.
std::string quoted_pairs(const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace rvx
