// Pure logic of the editing popups: the save decision, the song's starting values and pattern, and
// the playlist editor's pick-and-swap.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "appcode/forms/popups/save_decision.h"
#include "appcode/forms/popups/song_pattern.h"
#include "appcode/forms/popups/swap_pick.h"

using namespace rvx;
using Pattern = std::vector<int>;

TEST(SaveDecision, FirstMatchingRowWins) {
    using A = SaveDecision::Action;
    struct Case {
        std::optional<qint64> found, obj_idx;
        bool force;
        SaveDecision expected;
    };
    const Case cases[] = {
        {{}, {}, false, {A::create, {}}},       // a free name, new record
        {{}, {}, true, {A::create, {}}},
        {{}, 7, false, {A::update, 7}},         // a free name, edited record: renamed
        {{}, 7, true, {A::update, 7}},
        {3, {}, true, {A::update, 3}},          // the name's record overwritten
        {3, 7, true, {A::update, 3}},
        {7, 7, true, {A::update, 7}},           // the edited record under its own name
        {3, {}, false, {A::ask_overwrite, {}}},
        {3, 7, false, {A::ask_overwrite, {}}},
        {7, 7, false, {A::ask_overwrite, {}}},  // asked also for the record's unchanged name
        {0, {}, false, {A::ask_overwrite, {}}}, // id 0 is a record
        {{}, 0, false, {A::update, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decide_save(c.found, c.obj_idx, c.force), c.expected)
            << c.found.value_or(-1) << " " << c.obj_idx.value_or(-1) << " " << c.force;
}

TEST(SongPattern, StartingDropDownEntries) {
    struct Case {
        Json data;
        std::pair<std::string, int> count, division;
    };
    const Case cases[] = {
        {Json::object(), {"4", 4}, {"4", 4}},
        {Json{{"count_to", 7}, {"division", 12}}, {"7", 7}, {"8t", 12}},
        {Json{{"count_to", 12}, {"division", 3}}, {"12", 12}, {"2t", 3}},
        {Json{{"count_to", nullptr}, {"division", nullptr}}, {"4", 4}, {"4", 4}},
        {Json{{"count_to", 0}, {"division", 0}}, {"4", 4}, {"4", 4}},
        {Json{{"count_to", 20}, {"division", 5}}, {"12", 12}, {"4", 4}},  // outside: the nearer bound, the default
        {Json{{"count_to", -2}, {"division", 1000000}}, {"1", 1}, {"4", 4}},
        {Json{{"count_to", "6"}, {"division", "8"}}, {"4", 4}, {"4", 4}},  // no integers
    };
    for (const Case& c : cases) {
        EXPECT_EQ(initial_count_to(c.data), c.count) << c.data.dump();
        EXPECT_EQ(initial_division(c.data), c.division) << c.data.dump();
    }
}

TEST(SongPattern, StartingPatternHasTheSongsMetre) {
    struct Case {
        Json data;
        int count;
        Pattern expected;
    };
    const Case cases[] = {
        {Json::object(), 4, {2, 1, 1, 1}},
        {Json{{"click_order", Json::array()}}, 4, {2, 1, 1, 1}},
        {Json{{"click_order", nullptr}}, 3, {2, 1, 1}},
        {Json{{"click_order", {3, 0, 2}}}, 3, {3, 0, 2}},
        {Json{{"click_order", {3, 0, 2, 2, 2}}}, 3, {3, 0, 2}},  // metre and pattern disagree: the metre wins
        {Json{{"click_order", {3}}}, 4, {3, 1, 1, 1}},
        {Json{{"click_order", {2, "x"}}}, 2, {2, 1}},             // not a pattern: the default
        {Json{{"click_order", "2,1"}}, 4, {2, 1, 1, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(initial_click_order(c.data, c.count), c.expected) << c.data.dump();
}

TEST(SongPattern, CountChangeKeepsTheFirstBeats) {
    struct Case {
        Pattern in;
        int count;
        Pattern expected;
    };
    const Case cases[] = {
        {{2, 1, 1, 1}, 7, {2, 1, 1, 1, 1, 1, 1}},
        {{2, 3, 0, 1}, 2, {2, 3}},
        {{2, 3}, 4, {2, 3, 1, 1}},  // cut strengths come back as normal beats
        {{2, 1, 1, 1}, 4, {2, 1, 1, 1}},
        {{2, 1, 1, 1}, 12, {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{2, 1}, 1, {2}},
        {{2, 1}, 0, {2, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(resized_pattern(c.in, c.count), c.expected) << c.count;
}

TEST(SwapPick, TapsPickCancelAndSwap) {
    using K = SwapPick::Step::Kind;
    struct Tap {
        int position;        // a tap on this row's swap button, or -1: another change of the list
        SwapPick::Step step;  // what the tap does (ignored for -1)
        std::optional<int> pending;
    };
    struct Case {
        const char* what;
        std::vector<Tap> taps;
    };
    const Case cases[] = {
        {"pick and cancel", {{2, {K::picked, 2, 2}, 2}, {2, {K::unpicked, 2, 2}, {}}}},
        {"pick and swap", {{2, {K::picked, 2, 2}, 2}, {5, {K::swapped, 2, 5}, {}}}},
        {"swap downwards", {{5, {K::picked, 5, 5}, 5}, {0, {K::swapped, 5, 0}, {}}}},
        {"a new pick after a swap", {{1, {K::picked, 1, 1}, 1}, {3, {K::swapped, 1, 3}, {}}, {3, {K::picked, 3, 3}, 3}}},
        {"a removal ends the pick", {{1, {K::picked, 1, 1}, 1}, {-1, {}, {}}, {4, {K::picked, 4, 4}, 4}}},
        {"row 0 is a row", {{0, {K::picked, 0, 0}, 0}, {0, {K::unpicked, 0, 0}, {}}}},
    };
    for (const Case& c : cases) {
        SwapPick pick;
        for (const Tap& t : c.taps) {
            if (t.position < 0) {
                pick.end();
            } else {
                EXPECT_EQ(pick.tap(t.position), t.step) << c.what << " at " << t.position;
            }
            EXPECT_EQ(pick.element_to_swap(), t.pending) << c.what << " at " << t.position;
        }
    }
}
