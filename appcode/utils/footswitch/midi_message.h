#pragma once
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace rvx {

// One decoded MIDI message of a kind the footswitch handles. Made once, never changed.
struct RytmoMidiMessage {
    int channel;       // low four bits of the status byte, 0..15
    std::string type;  // "note_on", "note_off" or "control_change"
    int note;          // first data byte: note or controller number
    int value;         // second data byte (velocity or controller value); 0 when absent

    bool operator==(const RytmoMidiMessage&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RytmoMidiMessage& message);

// The bytes as a bracketed list of quoted lowercase hex numbers: ['0xc0', '0x5'].
std::string format_midi_bytes(const std::vector<std::uint8_t>& midi_data);

// Decodes the bytes of exactly one MIDI message (status byte first). Gives nullopt, after writing
// "Unhandled MIDI Message: [...]" to standard output, for every other kind and for messages shorter
// than two bytes. Thread-safe, keeps no state, never throws for any input.
std::optional<RytmoMidiMessage> process_midi_bytes_to_message(const std::vector<std::uint8_t>& midi_data);

}  // namespace rvx
