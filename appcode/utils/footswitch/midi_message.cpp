/*
 * Decodes raw MIDI bytes into a message and formats both for log output; each input is logged
 * first, and what cannot be decoded is printed and yields nullopt.
 */
#include "appcode/utils/footswitch/midi_message.h"

#include <cstdio>
#include <sstream>

#include "appcode/utils/misc.h"

namespace rvx {

std::ostream& operator<<(std::ostream& out, const RytmoMidiMessage& message) {
    return out << "RytmoMidiMessage(channel=" << message.channel << ", type='" << message.type
               << "', note=" << message.note << ", value=" << message.value << ")";
}

std::string format_midi_bytes(const std::vector<std::uint8_t>& midi_data) {
    std::string out = "[";
    // The longest item, '0xff' with its quotes, takes 6 characters plus the terminator, so 8 bytes
    // are enough.
    char item[8];
    for (std::size_t i = 0; i < midi_data.size(); ++i) {
        std::snprintf(item, sizeof item, "'0x%x'", static_cast<unsigned>(midi_data[i]));
        if (i) out += ", ";
        out += item;
    }
    out += "]";
    return out;
}

std::optional<RytmoMidiMessage> process_midi_bytes_to_message(const std::vector<std::uint8_t>& midi_data) {
    debug_print("midi bytes", format_midi_bytes(midi_data));
    if (midi_data.size() >= 2) {
        const int status = midi_data[0];
        // The high four bits give the kind and the low four the channel: 0x92 0x3C 0x40 becomes a
        // note_on on channel 2, note 60, value 64.
        const int kind = status & 0xF0;
        const char* type = kind == 0x90 ? "note_on" : kind == 0x80 ? "note_off" : kind == 0xB0 ? "control_change" : nullptr;
        if (type) {
            RytmoMidiMessage message{status & 0x0F, type, midi_data[1], midi_data.size() > 2 ? midi_data[2] : 0};
            debug_print("message", message);
            return message;
        }
    }
    print_line("Unhandled MIDI Message: " + format_midi_bytes(midi_data));
    return std::nullopt;
}

}  // namespace rvx
