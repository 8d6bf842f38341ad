#pragma once
#include <QColor>
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace rvx {

// Ordered (value, name) pairs of a choice enumeration, in declaration order.
using Choices = std::vector<std::pair<std::string, std::string>>;

struct ChoicesLanguageEnum {
    static Choices choices();
    static bool is_member(const std::string& name);
};

struct ChoicesSampleNameEnum {
    static inline const std::string DEFAULT = "default";
    static inline const std::string COWBELL = "cowbell";
    static inline const std::string WOOD = "wood";
    static Choices choices();
    static std::vector<std::string> values();
    static bool is_value(const std::string& value);
};

// Ordered map of drop-down choices: shown text -> stored integer.
using IntChoices = std::vector<std::pair<std::string, int>>;

struct MetronomeConst {
    static constexpr int DEFAULT_TEMPO = 120;
    static constexpr int MINIMUM_TEMPO = 30;
    static constexpr int MAXIMUM_TEMPO = 300;
    static constexpr int DEFAULT_COUNT = 4;
    static constexpr int MINIMUM_COUNT = 1;
    static constexpr int MAXIMUM_COUNT = 12;
    static constexpr int DEFAULT_DIVISION = 4;
    // division -> label, in order
    static const std::vector<std::pair<int, std::string>>& ALLOWED_DIVISIONS();
    static const std::string* division_label(int division);  // nullptr for a division not offered

    static std::vector<int> get_initial_click_order();
    static std::vector<int> get_initial_song_order();
    static std::pair<std::string, int> get_choices_initial_count_to();
    static IntChoices get_choices_count_to();
    static std::pair<std::string, int> get_choices_initial_division();
    static IntChoices get_choices_division();
    static std::vector<int> get_supported_divisions();
};

// The kinds of form field, as the form inputs name them.
struct FieldType {
    static constexpr const char* STRING = "string";
    static constexpr const char* TEXT = "text";
    static constexpr const char* SELECT = "select";
    static constexpr const char* CHECKBOX = "checkbox";
    static constexpr const char* NUMBER = "number";
};

// A screen-manager transition: a cross-fade of the given length.
struct FadeTransition {
    double duration = 0.1;  // seconds
};

// Three separate transition objects of one kind and length.
struct ScreenTransitions {
    static const FadeTransition DEFAULT;  // set back after a secondary screen has closed
    static const FadeTransition ENTER;    // before a secondary screen is shown
    static const FadeTransition CLOSE;    // before the previous screen comes back
};

// Web pages opened in the system browser, by key: REPORT_BUG_OR_SUGGESTION, BRIVEX1,
// BECOME_PARTNER, BUYMEACOFFE. Deployment settings, in order.
const std::vector<std::pair<std::string, std::string>>& URLS();
// The address under key; throws std::out_of_range for a key the table lacks.
const std::string& url(const std::string& key);

// Base addresses of the web API (deployment settings): scheme and host, no trailing slash.
inline constexpr const char* API_BASE_URL_PROD = "https://api.rytmovex.app";
inline constexpr const char* API_BASE_URL_DEV = "https://dev-api.rytmovex.app";

// Store pages of the program (deployment settings).
inline constexpr const char* ANDROID_APP_ID = "app.rytmovex";
inline constexpr const char* IOS_APP_STORE_ID = "6449215831";
std::string play_store_url();
std::string app_store_url();

// Note names by MIDI note number 0..127: "C-1" .. "G9", sharps only.
const std::array<std::string, 128>& MIDI_NOTES();

// Footswitch function -> colour of its marks, in order.
const std::vector<std::pair<std::string, QColor>>& COLOR_TO_FUNCTION_MAPPING();

// Preference name -> default, in order.
const std::vector<std::pair<std::string, bool>>& DEFAULT_PREFERENCES_VALUE();

// Click strength (1..3) -> path template; "{}" takes the sound set.
const std::map<int, std::string>& SOUND_TABLE();
std::string sound_path(int strength, const std::string& sample_name);

}  // namespace rvx
