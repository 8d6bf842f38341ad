#pragma once
#include <nlohmann/json.hpp>

namespace rvx {
// Member order is part of every stored form (settings columns, backup document, web API).
using Json = nlohmann::ordered_json;
}  // namespace rvx
