#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "appcode/utils/json.h"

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

// Preference name -> default, in order.
const std::vector<std::pair<std::string, bool>>& DEFAULT_PREFERENCES_VALUE();

// Click strength (1..3) -> path template; "{}" takes the sound set.
const std::map<int, std::string>& SOUND_TABLE();
std::string sound_path(int strength, const std::string& sample_name);

}  // namespace rvx
