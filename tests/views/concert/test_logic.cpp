// The concert tab's logic apart from its widgets: what a song plays, the counter, stepping and the
// footswitch table.
#include <gtest/gtest.h>

#include "appcode/views/concert/concert_logic.h"

using namespace rvx;
using Pattern = std::vector<int>;

TEST(SongSettings, WhatAStoredSongPlays) {
    struct Case {
        const char* what;
        const char* song;
        const char* mode;
        int tempo, count;
        Pattern clicks;
        int division;
    };
    const Case cases[] = {
        {"normal tempo", R"({"tempo_normal": 100, "tempo_concert": 140, "count_to": 3, "click_order": [3, 1, 1], "division": 8})",
         "normal", 100, 3, {3, 1, 1}, 8},
        {"concert tempo", R"({"tempo_normal": 100, "tempo_concert": 140, "count_to": 3, "click_order": [3, 1, 1], "division": 8})",
         "concert", 140, 3, {3, 1, 1}, 8},
        {"above the maximum", R"({"tempo_normal": 301, "count_to": 4, "click_order": [2, 1, 1, 1], "division": 4})",
         "normal", 300, 4, {2, 1, 1, 1}, 4},
        {"below the minimum", R"({"tempo_normal": 29, "count_to": 4, "click_order": [2, 1, 1, 1], "division": 4})",
         "normal", 30, 4, {2, 1, 1, 1}, 4},
        {"negative", R"({"tempo_normal": -5, "count_to": 0, "click_order": [2], "division": 4})", "normal", 30, 1, {2}, 4},
        {"huge", R"({"tempo_normal": 99999999999999999999, "count_to": 40, "click_order": [2], "division": 4})",
         "normal", 300, 12, {2}, 4},
        {"favourite without division", R"({"tempo_normal": 90, "count_to": 2, "click_order": [2, 1], "division": null})",
         "normal", 90, 2, {2, 1}, 4},
        {"division not offered", R"({"tempo_normal": 90, "count_to": 2, "click_order": [2, 1], "division": 5})",
         "normal", 90, 2, {2, 1}, 4},
        {"every offered division", R"({"tempo_normal": 90, "count_to": 2, "click_order": [2, 1], "division": 3})",
         "normal", 90, 2, {2, 1}, 3},
        {"empty pattern: the metre's default", R"({"tempo_normal": 90, "count_to": 6, "click_order": [], "division": 6})",
         "normal", 90, 6, {2, 1, 1, 1, 1, 1}, 6},
        {"no pattern, no metre", R"({"tempo_normal": 90})", "normal", 90, 4, {2, 1, 1, 1}, 4},
        {"no metre: the pattern's", R"({"tempo_normal": 90, "count_to": null, "click_order": [3, 0, 1]})", "normal", 90, 3,
         {3, 0, 1}, 4},
        {"one beat", R"({"tempo_normal": 90, "count_to": 1, "click_order": []})", "normal", 90, 1, {2}, 4},
    };
    for (const Case& c : cases) {
        const SongSettings s = song_settings(Json::parse(c.song), c.mode);
        EXPECT_EQ(s.tempo, c.tempo) << c.what;
        EXPECT_EQ(s.count_to, c.count) << c.what;
        EXPECT_EQ(s.clicks, c.clicks) << c.what;
        EXPECT_EQ(s.division, c.division) << c.what;
    }
    EXPECT_EQ(song_tempo(Json::parse(R"({"tempo_concert": 77})"), "concert"), 77);
    EXPECT_EQ(song_tempo(Json::parse(R"({"tempo_concert": 77})"), "normal"), 120) << "a missing field: the default";
}

TEST(SongCounter, PositionOverLength) {
    EXPECT_EQ(song_counter_text(0, 1), "1/1");
    EXPECT_EQ(song_counter_text(2, 12), "3/12");
    EXPECT_EQ(song_counter_text(11, 12), "12/12");
}

TEST(Stepping, NeverWraps) {
    struct Case {
        int index;
        std::size_t size;
        std::optional<int> previous, next;
    };
    const Case cases[] = {{0, 0, std::nullopt, std::nullopt}, {0, 1, std::nullopt, std::nullopt},
                          {0, 3, std::nullopt, 1},            {1, 3, 0, 2},
                          {2, 3, 1, std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(previous_song_index(c.index), c.previous) << c.index << "/" << c.size;
        EXPECT_EQ(next_song_index(c.index, c.size), c.next) << c.index << "/" << c.size;
    }
}

TEST(ConcertCommands, TableWithoutTapTempo) {
    std::vector<std::string> calls;
    const CommandMapping table = build_concert_command_mapping({[&] { calls.push_back("play_pause"); },
                                                                [&] { calls.push_back("minus"); },
                                                                [&] { calls.push_back("plus"); },
                                                                [&] { calls.push_back("stop_hold"); }});
    EXPECT_EQ(table.count("f_tap_tempo"), 0u);
    for (const char* f : {"f_play", "f_minus", "f_plus"})
        for (const char* s : {"start", "stop"}) table.at(f).at(s)();
    EXPECT_EQ(calls, (std::vector<std::string>{"play_pause", "minus", "stop_hold", "plus", "stop_hold"}));
}
