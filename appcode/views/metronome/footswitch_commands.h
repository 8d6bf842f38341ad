#pragma once
#include <QObject>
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
CommandMapping build_command_mapping(const MetronomeCommands& ops);

// The same table with every handler queued to guard's thread, so a footswitch on the MIDI input
// thread changes the tab only on the main thread, in the order of its messages.
CommandMapping on_main_thread(QObject* guard, const CommandMapping& mapping);

}  // namespace rvx
