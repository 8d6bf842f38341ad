/*
 * Routes each pedal's start and stop messages to the tab's operations; releasing minus or plus
 * ends the hold its start began.
 */
#include "appcode/views/metronome/footswitch_commands.h"

namespace rvx {

CommandMapping build_command_mapping(const MetronomeCommands& ops) {
    // A callable no-op, since invoking an empty std::function would throw.
    const std::function<void()> nothing = [] {};
    return {
        {"f_play", {{"start", ops.play_pause}, {"stop", nothing}}},
        {"f_minus", {{"start", ops.button_minus}, {"stop", ops.stop_hold_button}}},
        {"f_plus", {{"start", ops.button_plus}, {"stop", ops.stop_hold_button}}},
        {"f_tap_tempo", {{"start", ops.tap_tempo_button}, {"stop", nothing}}},
    };
}

}  // namespace rvx
