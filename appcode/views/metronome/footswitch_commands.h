#pragma once
#include <functional>

#include "appcode/utils/tab_protocol.h"

namespace rvx {

// The metronome tab's operations that its footswitch table names.
struct MetronomeCommands {
    std::function<void()> play_pause;
    std::function<void()> button_minus;
    std::function<void()> button_plus;
    std::function<void()> stop_hold_button;
    std::function<void()> tap_tempo_button;
};

// "f_play", "f_minus", "f_plus", "f_tap_tempo" -> {"start", "stop"}; stop of play and tap does nothing.
// The handlers call the operations directly: the footswitch dispatch already runs them on the main
// thread, in the order of the messages.
CommandMapping build_command_mapping(const MetronomeCommands& ops);

}  // namespace rvx
