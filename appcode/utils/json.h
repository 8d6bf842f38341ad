#pragma once
#include <QByteArray>
#include <cstddef>
#include <deque>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace rvx {
// Member order is part of every stored form (settings columns, backup document, web API).
using Json = nlohmann::ordered_json;

// The deepest nesting of arrays and objects that JSON text from outside the program may have
// (web API replies, columns of the database file). What the program writes nests a few levels;
// copies, comparisons and dumps of a value recurse once per level.
inline constexpr std::size_t JSON_DEPTH_LIMIT = 256;

// The one parse of JSON text from outside the program: the value, or nullopt when the text is no
// JSON or nests deeper than JSON_DEPTH_LIMIT. A document that is too deep is refused as the parser
// reaches the level past the limit, so no deeper value is ever built.
std::optional<Json> parse_json_limited(std::string_view text);
// The same parse of a text held in pieces (a reply as it arrived), each piece released as soon as
// the parser has read past it, so a long text is not held whole beside what is built from it.
// The pieces are all gone afterwards.
std::optional<Json> parse_json_limited(std::deque<QByteArray>& pieces);

// A stored number read as an integer: a fraction loses its part and a value past the 64-bit range
// (1e300 in an integer column, an unsigned integer past 2^63 - 1) gives the nearer bound of that
// range; nullopt for NaN and for anything that is no number.
std::optional<long long> saturated_integer(const Json& value);
// value at the nearer bound of the int range when it lies outside it.
int saturated_int(long long value);
}  // namespace rvx
