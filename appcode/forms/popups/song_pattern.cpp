/*
 * Turns a song's stored fields into values the editor can show, replacing what is absent or of the
 * wrong type with defaults from MetronomeConst. The count comes first, since initial_click_order
 * needs it to size the pattern. The functions keep no state and only read the map.
 */
#include "appcode/forms/popups/song_pattern.h"

#include "appcode/const.h"

namespace rvx {

namespace {
// The stored integer of key, nullopt when absent, null, 0 or no integer.
std::optional<long long> stored_number(const Json& data, const char* key) {
    if (!data.is_object()) return std::nullopt;
    const auto it = data.find(key);
    if (it == data.end() || !it->is_number_integer()) return std::nullopt;
    // Read as long long so that callers can check the range before narrowing to int.
    const long long value = it->get<long long>();
    if (value == 0) return std::nullopt;
    return value;
}
}  // namespace

std::pair<std::string, int> initial_count_to(const Json& data) {
    const std::optional<long long> stored = stored_number(data, "count_to");
    if (!stored) return MetronomeConst::get_choices_initial_count_to();
    // Only 0 counts as unset: a stored -3 becomes 1, not the default 4.
    const int count = *stored > MetronomeConst::MAXIMUM_COUNT   ? MetronomeConst::MAXIMUM_COUNT
                      : *stored < MetronomeConst::MINIMUM_COUNT ? MetronomeConst::MINIMUM_COUNT
                                                                : static_cast<int>(*stored);
    return {std::to_string(count), count};
}

std::pair<std::string, int> initial_division(const Json& data) {
    const std::optional<long long> stored = stored_number(data, "division");
    // The bounds keep the cast lossless. A number without a label, such as 16 if none is offered,
    // falls through to the default.
    if (stored && *stored > 0 && *stored <= 16) {
        if (const std::string* label = MetronomeConst::division_label(static_cast<int>(*stored)))
            return {*label, static_cast<int>(*stored)};
    }
    return MetronomeConst::get_choices_initial_division();
}

std::vector<int> initial_click_order(const Json& data, int count) {
    std::vector<int> pattern;
    if (data.is_object()) {
        const auto it = data.find("click_order");
        if (it != data.end() && it->is_array()) {
            for (const Json& strength : *it) {
                if (!strength.is_number_integer()) {
                    // One entry that is no integer discards the whole list, so the default pattern
                    // replaces it.
                    pattern.clear();
                    break;
                }
                pattern.push_back(strength.get<int>());
            }
        }
    }
    if (pattern.empty()) pattern = MetronomeConst::get_initial_click_order();
    return resized_pattern(pattern, count);
}

std::vector<int> resized_pattern(const std::vector<int>& clicks, int count) {
    // A negative count cast to size_t would ask for a huge vector.
    if (count < 1) return clicks;
    std::vector<int> out = clicks;
    out.resize(static_cast<size_t>(count), 1);
    return out;
}

}  // namespace rvx
