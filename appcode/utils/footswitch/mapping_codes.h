#pragma once
#include <QString>
#include <optional>
#include <vector>

#include "appcode/utils/footswitch/midi_message.h"
#include "appcode/utils/json.h"

namespace rvx {

// Mapping codes of "midi_mapping": 0..127 the note of that number, 128 + n controller n.
inline constexpr int CONTROLLER_BASE = 128;
// The mapping grid: 12 columns, cells for the notes 0..127 and the controllers 0..63 (codes 0..191).
inline constexpr int GRID_COLUMNS = 12;
inline constexpr int GRID_NOTE_CELLS = 128;
inline constexpr int GRID_CONTROLLER_CELLS = 64;
inline constexpr int GRID_CELLS = GRID_NOTE_CELLS + GRID_CONTROLLER_CELLS;

// A stored code as an integer; nullopt for none and for anything that is no integer (the drivers
// count such a code as unmapped).
std::optional<long long> mapping_code(const Json& value);
// Whether the grid has a cell for code.
inline bool has_grid_cell(long long code) { return code >= 0 && code < GRID_CELLS; }
// The name of a code: the note's name ("C4") below 128, "CC n" from 128 on; empty for a negative code.
QString code_name(long long code);
// The caption of a function's mapping: "C4 (60)", "CC 7 (135)"; empty for none or no integer.
QString mapping_caption(const Json& value);
// The code a captured message selects: its note for a note-on, 128 + its controller for a control
// change; nullopt for every other kind.
std::optional<int> captured_code(const RytmoMidiMessage& message);
// The places of the grid row by row, 17 rows of 12: the code of each cell, nullopt for a filler
// (the notes fill 11 rows with 4 fillers, the controllers 6 rows with 8).
std::vector<std::optional<int>> grid_places();

}  // namespace rvx
