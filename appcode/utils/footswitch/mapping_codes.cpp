/*
 * Converts between stored mapping codes, captured messages, display text and grid positions. Notes
 * and controllers share one number range split at CONTROLLER_BASE, and the functions here rely on
 * that split.
 */
#include "appcode/utils/footswitch/mapping_codes.h"

#include <limits>

#include "appcode/const.h"

namespace rvx {

namespace {
// Places that pad a block of cells to whole rows.
int fillers_after(int cells) { return (GRID_COLUMNS - cells % GRID_COLUMNS) % GRID_COLUMNS; }
}  // namespace

std::optional<long long> mapping_code(const Json& value) {
    if (!value.is_number_integer()) return std::nullopt;
    if (value.is_number_unsigned()) {
        const auto u = value.get<unsigned long long>();
        // A value above the signed maximum would turn negative in the cast, so it counts as no
        // code.
        if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return std::nullopt;
        return static_cast<long long>(u);
    }
    return value.get<long long>();
}

QString code_name(long long code) {
    if (code < 0) return {};
    if (code < CONTROLLER_BASE) return QString::fromStdString(MIDI_NOTES()[static_cast<size_t>(code)]);
    return QStringLiteral("CC %1").arg(code - CONTROLLER_BASE);
}

QString mapping_caption(const Json& value) {
    const std::optional<long long> code = mapping_code(value);
    if (!code) return {};
    const QString name = code_name(*code);
    const QString number = QStringLiteral("(%1)").arg(*code);
    // A negative code has no name and shows its number alone, such as "(-3)".
    return name.isEmpty() ? number : name + QStringLiteral(" ") + number;
}

std::optional<int> captured_code(const RytmoMidiMessage& message) {
    if (message.type == "control_change") return CONTROLLER_BASE + message.note;
    if (message.type == "note_on") return message.note;
    return std::nullopt;
}

std::vector<std::optional<int>> grid_places() {
    std::vector<std::optional<int>> places;
    for (int n = 0; n < GRID_NOTE_CELLS; ++n) places.emplace_back(n);
    // 128 notes leave 8 cells in the last row, so 4 fillers follow; 64 controllers leave 4, so 8
    // follow. Controllers therefore start on a new row.
    places.insert(places.end(), fillers_after(GRID_NOTE_CELLS), std::nullopt);
    for (int c = 0; c < GRID_CONTROLLER_CELLS; ++c) places.emplace_back(CONTROLLER_BASE + c);
    places.insert(places.end(), fillers_after(GRID_CONTROLLER_CELLS), std::nullopt);
    return places;
}

}  // namespace rvx
