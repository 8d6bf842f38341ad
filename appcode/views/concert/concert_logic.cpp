/*
 * Turns a stored song row into bounded values the metronome can play, and works out the steps
 * through a list. The functions keep no state: song_settings() reads the row through
 * integer_field() and stored_clicks() and replaces what is absent or out of range, while the index
 * helpers answer nullopt instead of leaving the list.
 */
#include "appcode/views/concert/concert_logic.h"

#include <limits>

#include "appcode/const.h"
#include "appcode/forms/popups/song_pattern.h"
#include "appcode/views/metre_state.h"

namespace rvx {

namespace {

// An integer field of a row, or nullopt when missing, null or not a number. Fractions are cut,
// values beyond the long long range read as its nearer bound.
std::optional<long long> integer_field(const Json& row, const char* key) {
    auto it = row.find(key);
    if (it == row.end()) return std::nullopt;
    return saturated_integer(*it);
}

std::vector<int> stored_clicks(const Json& song) {
    std::vector<int> clicks;
    auto it = song.find("click_order");
    if (it == song.end() || !it->is_array()) return clicks;
    // Entries that are not integers are skipped, so [2, "x", 1] gives {2, 1}; a missing count_to
    // is then 2, the length of what was kept.
    for (const Json& strength : *it)
        if (strength.is_number_integer()) clicks.push_back(strength.get<int>());
    return clicks;
}

}  // namespace

const char* tempo_field(const QString& tempo_mode) {
    return tempo_mode == QLatin1String("concert") ? "tempo_concert" : "tempo_normal";
}

int song_tempo(const Json& song, const QString& tempo_mode) {
    return clamp_tempo(integer_field(song, tempo_field(tempo_mode)).value_or(MetronomeConst::DEFAULT_TEMPO));
}

std::vector<int> default_click_order(int count) {
    // The song editor's pattern of a metre: the default pattern fitted to the count.
    return resized_pattern(MetronomeConst::get_initial_click_order(), clamp_count(count));
}

SongSettings song_settings(const Json& song, const QString& tempo_mode) {
    SongSettings s;
    s.tempo = song_tempo(song, tempo_mode);
    std::vector<int> clicks = stored_clicks(song);
    const std::optional<long long> count = integer_field(song, "count_to");
    // Settled before the pattern, since a default pattern is fitted to it. Without count_to, a
    // click_order of [2, 1, 1] gives 3.
    s.count_to = clamp_count(count.value_or(clicks.empty() ? MetronomeConst::DEFAULT_COUNT
                                                           : static_cast<long long>(clicks.size())));
    // An empty pattern would leave the engine on the previous song's strengths.
    s.clicks = clicks.empty() ? default_click_order(s.count_to) : std::move(clicks);
    const std::optional<long long> division = integer_field(song, "division");
    // The range is checked before the cast: 4294967298 would otherwise narrow to 2 and be judged
    // as that division.
    s.division = division && *division >= std::numeric_limits<int>::min() &&
                         *division <= std::numeric_limits<int>::max() && is_allowed_division(static_cast<int>(*division))
                     ? static_cast<int>(*division)
                     : MetronomeConst::DEFAULT_DIVISION;
    return s;
}

QString song_counter_text(int index, std::size_t size) {
    return QString::number(index + 1) + QLatin1Char('/') + QString::number(size);
}

std::optional<int> previous_song_index(int index) {
    if (index <= 0) return std::nullopt;
    return index - 1;
}

std::optional<int> next_song_index(int index, std::size_t size) {
    // The size is made signed before the subtraction. An empty list gives -1, so index 0 has no
    // next song; unsigned, 0 - 1 would be a huge number and the step would be allowed.
    if (static_cast<long long>(index) >= static_cast<long long>(size) - 1) return std::nullopt;
    return index + 1;
}

CommandMapping build_concert_command_mapping(const ConcertCommands& ops) {
    // A callable that does nothing, because calling an empty std::function throws.
    const std::function<void()> nothing = [] {};
    return {
        {"f_play", {{"start", ops.play_pause}, {"stop", nothing}}},
        {"f_minus", {{"start", ops.button_minus}, {"stop", ops.stop_hold_button}}},
        {"f_plus", {{"start", ops.button_plus}, {"stop", ops.stop_hold_button}}},
    };
}

}  // namespace rvx
