/*
 * Holds the fixed choices, tables and defaults that the program looks up by key, number or
 * strength. The larger tables are function-local statics, built on the first call and returned by
 * reference, so references and pointers into them stay valid while the program runs. The division
 * lists and labels are all derived from ALLOWED_DIVISIONS, so a division added there appears in
 * each of them. Small lists are built anew on every call, and a caller may change its copy.
 */
#include "appcode/const.h"

#include <algorithm>
#include <stdexcept>

namespace rvx {

Choices ChoicesLanguageEnum::choices() { return {{"English", "EN"}, {"Polski", "PL"}, {"Deutsch", "DE"}}; }

// Compares with the second part of each pair, so "EN" is a member while "English" is not. The
// match is exact, case included.
bool ChoicesLanguageEnum::is_member(const std::string& name) {
    for (const auto& [value, member] : choices())
        if (member == name) return true;
    return false;
}

Choices ChoicesSampleNameEnum::choices() {
    return {{DEFAULT, "DEFAULT"}, {COWBELL, "COWBELL"}, {WOOD, "WOOD"}};
}

std::vector<std::string> ChoicesSampleNameEnum::values() { return {DEFAULT, COWBELL, WOOD}; }

// Takes the stored form, "cowbell", not the name "COWBELL". values() returns a new vector on each
// call, so it is held in v to have both iterators come from the same one.
bool ChoicesSampleNameEnum::is_value(const std::string& value) {
    const auto v = values();
    return std::find(v.begin(), v.end(), value) != v.end();
}

const std::vector<std::pair<int, std::string>>& MetronomeConst::ALLOWED_DIVISIONS() {
    static const std::vector<std::pair<int, std::string>> table = {
        {3, "2t"}, {4, "4"}, {6, "4t"}, {8, "8"}, {12, "8t"}, {16, "16"}};
    return table;
}

// The loop binds label by reference, so the returned address points into the static table; a copy
// would leave it dangling. For example 6 gives "4t" and 5 gives nullptr.
const std::string* MetronomeConst::division_label(int division) {
    for (const auto& [d, label] : ALLOWED_DIVISIONS())
        if (d == division) return &label;
    return nullptr;
}

std::vector<int> MetronomeConst::get_initial_click_order() { return {2, 1, 1, 1}; }
std::vector<int> MetronomeConst::get_initial_song_order() { return {}; }

std::pair<std::string, int> MetronomeConst::get_choices_initial_count_to() {
    return {std::to_string(DEFAULT_COUNT), DEFAULT_COUNT};
}

IntChoices MetronomeConst::get_choices_count_to() {
    IntChoices out;
    // Both bounds are included: 1 to 12 gives twelve entries, "1" to "12".
    for (int c = MINIMUM_COUNT; c <= MAXIMUM_COUNT; ++c) out.emplace_back(std::to_string(c), c);
    return out;
}

std::pair<std::string, int> MetronomeConst::get_choices_initial_division() {
    // Dereferences without a null check, so DEFAULT_DIVISION must stay in ALLOWED_DIVISIONS. With
    // 4 the result is {"4", 4}.
    return {*division_label(DEFAULT_DIVISION), DEFAULT_DIVISION};
}

IntChoices MetronomeConst::get_choices_division() {
    IntChoices out;
    // Turns each table pair round, since the drop-down wants the shown text first: {6, "4t"}
    // becomes {"4t", 6}.
    for (const auto& [d, label] : ALLOWED_DIVISIONS()) out.emplace_back(label, d);
    return out;
}

std::vector<int> MetronomeConst::get_supported_divisions() {
    std::vector<int> out;
    for (const auto& entry : ALLOWED_DIVISIONS()) out.push_back(entry.first);
    return out;
}

const FadeTransition ScreenTransitions::DEFAULT{0.1};
const FadeTransition ScreenTransitions::ENTER{0.1};
const FadeTransition ScreenTransitions::CLOSE{0.1};

const std::vector<std::pair<std::string, std::string>>& URLS() {
    static const std::vector<std::pair<std::string, std::string>> table = {
        {"REPORT_BUG_OR_SUGGESTION", "https://rytmovex.app/contact/"},
        {"BRIVEX1", "https://brivex.studio/"},
        {"BECOME_PARTNER", "https://rytmovex.app/partners/"},
        {"BUYMEACOFFE", "https://www.buymeacoffee.com/rytmovex"},
    };
    return table;
}

// Searches in table order and returns a reference into the static table, not a copy.
const std::string& url(const std::string& key) {
    for (const auto& [k, address] : URLS())
        if (k == key) return address;
    throw std::out_of_range("no URL for " + key);
}

std::string play_store_url() {
    return std::string("https://play.google.com/store/apps/details?id=") + ANDROID_APP_ID;
}

std::string app_store_url() { return std::string("https://apps.apple.com/app/id") + IOS_APP_STORE_ID; }

const std::array<std::string, 128>& MIDI_NOTES() {
    static const std::array<std::string, 128> notes = [] {
        static const char* const names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
        std::array<std::string, 128> out;
        // Integer division gives the octave, less one because number 0 lies in octave -1. Number
        // 60 has 60 % 12 = 0 and 60 / 12 - 1 = 4, so "C4"; 127 gives 7 and 9, so "G9".
        for (int n = 0; n < 128; ++n) out[n] = names[n % 12] + std::to_string(n / 12 - 1);
        return out;
    }();
    return notes;
}

const std::vector<std::pair<std::string, QColor>>& COLOR_TO_FUNCTION_MAPPING() {
    static const std::vector<std::pair<std::string, QColor>> table = {
        {"f_play", QColor::fromRgbF(1.0f, 0.0f, 0.0f, 1.0f)},
        {"f_minus", QColor::fromRgbF(0.3f, 0.8f, 0.3f, 1.0f)},
        {"f_plus", QColor::fromRgbF(0.3f, 0.3f, 1.0f, 1.0f)},
        {"f_tap_tempo", QColor::fromRgbF(0.7f, 0.0f, 0.7f, 1.0f)},
    };
    return table;
}

const std::vector<std::pair<std::string, bool>>& DEFAULT_PREFERENCES_VALUE() {
    static const std::vector<std::pair<std::string, bool>> table = {
        {"precise_tap_tempo", false},
        {"show_labels_on_icons", true},
        {"force_double_tap_in_normal_mode", false},
        {"show_dynamic_playlists", true},
        {"enable_tempo_dial", true},
        {"connect_footswitch_on_start", false},
        {"android_keep_clicking", false},
        {"enable_bt_footswitch_scan", false},
        {"get_only_supported_footswitch", false},
        {"legacy_clicker_engine", false},
    };
    return table;
}

const std::map<int, std::string>& SOUND_TABLE() {
    static const std::map<int, std::string> table = {
        {1, "./res/snd/{}/click_normal.wav"},
        {2, "./res/snd/{}/click_accent.wav"},
        {3, "./res/snd/{}/click_strong.wav"},
    };
    return table;
}

std::string sound_path(int strength, const std::string& sample_name) {
    // Copies the template so the table stays unchanged. at() throws std::out_of_range for a
    // strength without a sound, 0 included.
    std::string path = SOUND_TABLE().at(strength);
    // Replaces the two characters "{}", so each template must hold them. Strength 2 with "wood"
    // gives "./res/snd/wood/click_accent.wav".
    path.replace(path.find("{}"), 2, sample_name);
    return path;
}

}  // namespace rvx
