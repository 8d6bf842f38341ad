#include <gtest/gtest.h>

#include <QUrl>

#include "appcode/const.h"

using namespace rvx;

TEST(MidiNotes, NamesBySharpsAndOctave) {
    const auto& notes = MIDI_NOTES();
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "C-1"}, {1, "C#-1"}, {11, "B-1"}, {12, "C0"}, {21, "A0"}, {60, "C4"}, {61, "C#4"}, {69, "A4"}, {127, "G9"}};
    for (const auto& [n, name] : cases) EXPECT_EQ(notes.at(n), name) << n;
    for (const auto& name : notes) EXPECT_EQ(name.find('b'), std::string::npos) << name;  // never flats
}

TEST(MetronomeConst, EveryCallBuildsAFreshValue) {
    // Each value is changed where it was returned (auto&& binds to a shared object, were one
    // returned); the next call must not see the change.
    auto&& order = MetronomeConst::get_initial_click_order();
    order.push_back(3);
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
    for (int i = 0; i < 12; ++i) EXPECT_EQ(counts[i], std::make_pair(std::to_string(i + 1), i + 1));
    EXPECT_EQ(counts.back().second, MetronomeConst::MAXIMUM_COUNT);
    EXPECT_EQ(MetronomeConst::get_choices_initial_count_to(), std::make_pair(std::string("4"), 4));

    EXPECT_EQ(MetronomeConst::get_choices_division(),
              (IntChoices{{"2t", 3}, {"4", 4}, {"4t", 6}, {"8", 8}, {"8t", 12}, {"16", 16}}));
    EXPECT_EQ(MetronomeConst::get_supported_divisions(), (std::vector<int>{3, 4, 6, 8, 12, 16}));
    EXPECT_EQ(MetronomeConst::get_choices_initial_division(), std::make_pair(std::string("4"), 4));
    for (int d : {0, 1, 2, 5, 7, 24, 32}) EXPECT_EQ(MetronomeConst::division_label(d), nullptr) << d;
}

TEST(SoundTable, TemplatesTakeTheSoundSet) {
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

TEST(ScreenTransitions, EachIsATenthSecondFade) {
    for (const FadeTransition* t : {&ScreenTransitions::DEFAULT, &ScreenTransitions::ENTER, &ScreenTransitions::CLOSE})
        EXPECT_DOUBLE_EQ(t->duration, 0.1);
}

TEST(Urls, FourHttpsPages) {
    const std::vector<std::string> keys = {"REPORT_BUG_OR_SUGGESTION", "BRIVEX1", "BECOME_PARTNER", "BUYMEACOFFE"};
    ASSERT_EQ(URLS().size(), keys.size());
    for (const auto& key : keys) {
        const QUrl u(QString::fromStdString(url(key)));
        EXPECT_TRUE(u.isValid()) << key;
        EXPECT_EQ(u.scheme(), "https") << key;
    }
    EXPECT_EQ(QUrl(QString::fromStdString(url("REPORT_BUG_OR_SUGGESTION"))).path(), "/contact/");
    EXPECT_EQ(QUrl(QString::fromStdString(url("BECOME_PARTNER"))).path(), "/partners/");
    EXPECT_THROW(url("HOME"), std::out_of_range);
}

TEST(ColorToFunctionMapping, OneColourPerFootswitchFunction) {
    const std::vector<std::pair<std::string, std::array<float, 4>>> expected = {
        {"f_play", {1, 0, 0, 1}}, {"f_minus", {0.3f, 0.8f, 0.3f, 1}},
        {"f_plus", {0.3f, 0.3f, 1, 1}}, {"f_tap_tempo", {0.7f, 0, 0.7f, 1}}};
    const auto& table = COLOR_TO_FUNCTION_MAPPING();
    ASSERT_EQ(table.size(), expected.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].first, expected[i].first);
        const QColor& c = table[i].second;
        const auto& rgba = expected[i].second;
        EXPECT_NEAR(c.redF(), rgba[0], 1e-3);
        EXPECT_NEAR(c.greenF(), rgba[1], 1e-3);
        EXPECT_NEAR(c.blueF(), rgba[2], 1e-3);
        EXPECT_NEAR(c.alphaF(), rgba[3], 1e-3);
    }
}
