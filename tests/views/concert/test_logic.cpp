// The concert tab's logic apart from its widgets: what a song plays, the counter, stepping and the
// footswitch table.
#include <gtest/gtest.h>

#include <limits>

#include "appcode/views/concert/concert_logic.h"
#include "queries/db_fixture.h"

using namespace rvx;
using Pattern = std::vector<int>;

// Each row feeds one stored song through song_settings. The mode picks the tempo field, so one
// song gives 100 or 140. The tempo is then held to 30..300 and the metre to 1..12: -5 plays at 30,
// count_to 0 becomes 1 and 40 becomes 12. A division that is null, absent or not offered, such as
// 5, becomes 4.
TEST(SongSettings, WhatAStoredSongPlays) {
    struct Case {
        const char* what;
        const char* song;
        const char* mode;
        int tempo, count;
        // Metre and pattern fill in for each other. With no pattern, count_to 6 gives an accent
        // and five plain clicks; with no metre, [3, 0, 1] gives 3; with neither, the song gets
        // four beats. A stored pattern is not stretched to the metre: count_to 40 with [2] gives
        // metre 12 and still one click.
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
    // A missing tempo is not borrowed from the other mode: with only tempo_concert stored, normal
    // mode gets 120 and not 77.
    EXPECT_EQ(song_tempo(Json::parse(R"({"tempo_concert": 77})"), "concert"), 77);
    EXPECT_EQ(song_tempo(Json::parse(R"({"tempo_concert": 77})"), "normal"), 120) << "a missing field: the default";
}

// A REAL past the integer range in an integer column of a database file (written by another
// program) is read at the nearer bound by the concert tab, which then plays the nearer tempo
// bound. The song record takes a number past 64 bits as absent and one past the int range at its
// nearer bound.
class StoredReal : public rvx::test::DbTest {};

TEST_F(StoredReal, InIntegerColumnsIsReadAtTheNearerBound) {
    start();
    struct Case {
        // SQL text rather than a number, because SQLite decides from the literal whether the
        // column holds an integer or a REAL: 1e10 has an exact integer form and is converted,
        // while 120.75 stays a REAL.
        const char* stored;          // what every integer column of the song holds
        int played;                  // tempo of the concert tab in both modes
        int count;                   // its metre
        std::optional<int> field;    // tempo_normal, tempo_concert and count_to of the song record
    };
    // The row with -4294967176 tells holding at a bound from wrapping: cut to 32 bits it would
    // become 120, a believable tempo, whereas the nearer bound gives 30.
    const Case cases[] = {
        {"1e300", 300, 12, std::nullopt},
        {"-1e300", 30, 1, std::nullopt},
        {"9223372036854775808.0", 300, 12, std::nullopt},  // 2^63
        {"1e10", 300, 12, std::numeric_limits<int>::max()},  // SQLite keeps it as an integer
        {"-4294967176", 30, 1, std::numeric_limits<int>::min()},
        {"120.75", 120, 12, 120},
    };
    const qint64 id = *SongQueries().create_song(rvx::test::song_data("Stored elsewhere")).id;
    for (const Case& c : cases) {
        // The literal goes into the statement as text; bound as a string or a double it would not
        // arrive in the form the row describes. The first arg call replaces all three %1 at once,
        // the second fills in the id.
        sql(QString("UPDATE song SET tempo_normal = %1, tempo_concert = %1, count_to = %1 WHERE id = %2")
                .arg(c.stored)
                .arg(id));
        // The same row is read in two ways: as Json, which song_settings turns into what the tab
        // plays, and below as a Song record, which has its own rule for numbers out of range.
        const Json row = SongQueries().get_by_list_of_id({id}).at(0);
        EXPECT_EQ(song_settings(row, "normal").tempo, c.played) << c.stored;
        EXPECT_EQ(song_settings(row, "concert").tempo, c.played) << c.stored;
        EXPECT_EQ(song_settings(row, "normal").count_to, c.count) << c.stored;
        const Song song = SongQueries().get_by_id(id);
        // The record's tempos are plain integers, so an absent value shows as 0. count_to is
        // optional and is compared as it is, with nullopt for absent.
        EXPECT_EQ(song.tempo_normal, c.field.value_or(0)) << c.stored;
        EXPECT_EQ(song.tempo_concert, c.field.value_or(0)) << c.stored;
        EXPECT_EQ(song.count_to, c.field) << c.stored;
    }
}

// The index counts from zero and the text from one, so index 11 of 12 is the last song, "12/12".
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
    // The first row is the empty list: index 0 of size 0 has no next song. The size is unsigned,
    // so a test against size - 1 would wrap there and offer one.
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
    // Every function needs both a start and a stop entry that can be called, even f_play, whose
    // stop does nothing. Six calls therefore leave five records below, with stop_hold after minus
    // and after plus.
    for (const char* f : {"f_play", "f_minus", "f_plus"})
        for (const char* s : {"start", "stop"}) table.at(f).at(s)();
    EXPECT_EQ(calls, (std::vector<std::string>{"play_pause", "minus", "stop_hold", "plus", "stop_hold"}));
}
