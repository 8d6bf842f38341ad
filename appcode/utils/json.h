#pragma once
#include <cstddef>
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

}  // namespace rvx
