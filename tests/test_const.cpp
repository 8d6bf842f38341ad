/*
 * Checks the fixed tables and choice lists that screens and clickers read: note names, metronome
 * choices, sound paths, language codes, page addresses and footswitch colours. The tests share no
 * fixture and need no order, since each one calls the functions of const.h directly. Two kinds of
 * result are told apart: the metronome choice functions must hand out a value the caller may
 * change, while url and division_label must point into their own table.
 */
#include <gtest/gtest.h>

#include <QUrl>

#include "appcode/const.h"

using namespace rvx;

TEST(MidiNotes, NamesBySharpsAndOctave) {
    const auto& notes = MIDI_NOTES();
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "C-1"}, {1, "C#-1"}, {11, "B-1"}, {12, "C0"}, {21, "A0"}, {60, "C4"}, {61, "C#4"}, {69, "A4"}, {127, "G9"}};
    // A note's octave is n / 12 - 1 and its name comes from n % 12: 61 gives octave 4 and
    // remainder 1, so "C#4". at() throws past the end, so the case for 127 also proves that the
    // table reaches that note.
    for (const auto& [n, name] : cases) EXPECT_EQ(notes.at(n), name) << n;
    // The search is case-sensitive, so the note "B-1" passes while a spelling such as "Bb3" would
    // fail.
    for (const auto& name : notes) EXPECT_EQ(name.find('b'), std::string::npos) << name;  // never flats
}

TEST(MetronomeConst, EveryCallBuildsAFreshValue) {
    // Each value is changed where it was returned (auto&& binds to a shared object, were one
    // returned); the next call must not see the change.
    auto&& order = MetronomeConst::get_initial_click_order();
    order.push_back(3);
    // The parentheses around the vector keep the preprocessor from splitting the macro's arguments
    // at the commas inside the braces.
    EXPECT_EQ(MetronomeConst::get_initial_click_order(), (std::vector<int>{2, 1, 1, 1}));
    auto&& songs = MetronomeConst::get_initial_song_order();
    songs.push_back(7);
    EXPECT_TRUE(MetronomeConst::get_initial_song_order().empty());
    auto&& divisions = MetronomeConst::get_choices_division();
    divisions.clear();
    EXPECT_EQ(MetronomeConst::get_choices_division().size(), 6u);
    auto&& counts = MetronomeConst::get_choices_count_to();
    counts.pop_back();
    EXPECT_EQ(MetronomeConst::get_choices_count_to().size(), 12u);
    auto&& supported = MetronomeConst::get_supported_divisions();
    supported.clear();
    EXPECT_EQ(MetronomeConst::get_supported_divisions().size(), 6u);
}

TEST(MetronomeConst, ChoicesInTheirOrder) {
    const IntChoices counts = MetronomeConst::get_choices_count_to();
    ASSERT_EQ(counts.size(), 12u);
    // The label comes first and the value second: i = 0 expects {"1", 1} and i = 11 expects {"12",
    // 12}.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(counts[i], std::make_pair(std::to_string(i + 1), i + 1));
    EXPECT_EQ(counts.back().second, MetronomeConst::MAXIMUM_COUNT);
    EXPECT_EQ(MetronomeConst::get_choices_initial_count_to(), std::make_pair(std::string("4"), 4));

    // The division choices and the supported divisions follow ALLOWED_DIVISIONS, label by label.
    const auto& allowed = MetronomeConst::ALLOWED_DIVISIONS();
    const IntChoices divisions = MetronomeConst::get_choices_division();
    const std::vector<int> supported = MetronomeConst::get_supported_divisions();
    ASSERT_EQ(divisions.size(), allowed.size());
    ASSERT_EQ(supported.size(), allowed.size());
    for (size_t i = 0; i < allowed.size(); ++i) {
        const auto& [division, label] = allowed[i];
        EXPECT_EQ(divisions[i], std::make_pair(label, division));
        EXPECT_EQ(supported[i], division);
        // This compares addresses, not text: division_label has to return a pointer to the label
        // inside ALLOWED_DIVISIONS, and an equal copy would fail.
        EXPECT_EQ(MetronomeConst::division_label(division), &label);
    }
    // The label is dereferenced here, so DEFAULT_DIVISION has to stay one of the allowed
    // divisions.
    EXPECT_EQ(MetronomeConst::get_choices_initial_division(),
              std::make_pair(*MetronomeConst::division_label(MetronomeConst::DEFAULT_DIVISION),
                             MetronomeConst::DEFAULT_DIVISION));
    for (int d : {0, 1, 2, 5, 7, 24, 32}) EXPECT_EQ(MetronomeConst::division_label(d), nullptr) << d;
}

TEST(SoundTable, TemplatesTakeTheSoundSet) {
    // Key 0 has no sound; keys 1, 2 and 3 lead to the normal, accent and strong click in the
    // folder of the chosen set.
    EXPECT_EQ(SOUND_TABLE().count(0), 0u);
    EXPECT_EQ(sound_path(3, "wood"), "./res/snd/wood/click_strong.wav");
    EXPECT_EQ(sound_path(2, "cowbell"), "./res/snd/cowbell/click_accent.wav");
    EXPECT_EQ(sound_path(1, "default"), "./res/snd/default/click_normal.wav");
}

TEST(ChoicesLanguageEnum, NamesAreTheCodesCaseSensitive) {
    EXPECT_EQ(ChoicesLanguageEnum::choices().front(), std::make_pair(std::string("English"), std::string("EN")));
    EXPECT_TRUE(ChoicesLanguageEnum::is_member("PL"));
    EXPECT_FALSE(ChoicesLanguageEnum::is_member("en"));
    EXPECT_FALSE(ChoicesLanguageEnum::is_member("English"));
}

// Every page of the table is found by its key and opens over HTTPS; a key it lacks throws.
TEST(Urls, EveryPageIsAnHttpsAddressFoundByItsKey) {
    ASSERT_FALSE(URLS().empty());
    for (const auto& [key, address] : URLS()) {
        // Equal addresses show that url returns a reference into the table rather than a copy.
        EXPECT_EQ(&url(key), &address) << key;
        const QUrl u(QString::fromStdString(address));
        EXPECT_TRUE(u.isValid()) << key;
        EXPECT_EQ(u.scheme(), "https") << key;
    }
    EXPECT_THROW(url("HOME"), std::out_of_range);
}

// The marks of two functions must never look alike: one entry and one opaque colour each.
TEST(ColorToFunctionMapping, OneColourPerFootswitchFunction) {
    const auto& table = COLOR_TO_FUNCTION_MAPPING();
    ASSERT_FALSE(table.empty());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].second.alpha(), 255) << table[i].first;
        // With j below i each pair is compared once, and no entry is compared with itself.
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_NE(table[i].first, table[j].first);
            EXPECT_NE(table[i].second, table[j].second) << table[i].first << " " << table[j].first;
        }
    }
}
