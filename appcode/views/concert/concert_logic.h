#pragma once
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "appcode/utils/json.h"
#include "appcode/utils/tab_protocol.h"

namespace rvx {

// What the concert tab plays for one song list row.
struct SongSettings {
    int tempo;                // the mode's tempo field, clamped to 30 ... 300
    int count_to;             // clamped to 1 ... 12
    std::vector<int> clicks;  // the stored pattern; an empty one is the metre's default pattern
    int division;             // an allowed division, else the default 4
};

// The settings of song (a song list row) in tempo_mode: "concert" plays tempo_concert, any other
// mode tempo_normal. A missing or null count_to is the pattern's length.
SongSettings song_settings(const Json& song, const QString& tempo_mode);
// The tempo field song_settings reads in tempo_mode.
const char* tempo_field(const QString& tempo_mode);
// A song's stored tempo under the tempo bounds (a missing or non-numeric one is the default tempo).
int song_tempo(const Json& song, const QString& tempo_mode);
// The default pattern of a metre of count beats, as the song editor makes it: [2, 1, 1, 1] fitted to
// the count (an accent, then normal beats).
std::vector<int> default_click_order(int count);
// The counter of the song at index in a list of size songs: "3/12".
QString song_counter_text(int index, std::size_t size);

// Stepping through the loaded list, without wrap: the new index, or nullopt at an end.
std::optional<int> previous_song_index(int index);
std::optional<int> next_song_index(int index, std::size_t size);

// The concert tab's operations that its footswitch table names.
struct ConcertCommands {
    std::function<void()> play_pause;
    std::function<void()> button_minus;
    std::function<void()> button_plus;
    std::function<void()> stop_hold_button;
};

// "f_play" (start: play_pause, stop: nothing), "f_minus" and "f_plus" (start: step, stop:
// stop_hold_button); no "f_tap_tempo": the tab has no tap tempo.
CommandMapping build_concert_command_mapping(const ConcertCommands& ops);

}  // namespace rvx
