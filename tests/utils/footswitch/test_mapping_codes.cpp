// Mapping codes: captions, the grid's places, the code a captured message selects.
#include <gtest/gtest.h>

#include "appcode/utils/footswitch/mapping_codes.h"

using namespace rvx;

namespace {

struct CaptionCase {
    // Kept as JSON text so that one table can also hold null, strings, fractions, booleans and
    // numbers too large for an int.
    const char* stored;  // JSON of the stored code
    const char* caption;
};
void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.stored; }

class Caption : public ::testing::TestWithParam<CaptionCase> {};

// Below 128 the code is a note: 60 is 5 * 12 + 0, and octaves start at -1, which gives C4. From
// 128 on the controller number is the code less 128, so 1000 reads CC 872 although no message can
// give it.
TEST_P(Caption, OfAStoredCode) {
    EXPECT_EQ(mapping_caption(Json::parse(GetParam().stored)).toStdString(), GetParam().caption);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, Caption,
    ::testing::Values(CaptionCase{"0", "C-1 (0)"}, CaptionCase{"1", "C#-1 (1)"}, CaptionCase{"60", "C4 (60)"},
                      CaptionCase{"64", "E4 (64)"}, CaptionCase{"127", "G9 (127)"}, CaptionCase{"128", "CC 0 (128)"},
                      CaptionCase{"135", "CC 7 (135)"}, CaptionCase{"191", "CC 63 (191)"},
                      // Controllers without a cell, and codes no message gives: shown, never a failure.
                      CaptionCase{"192", "CC 64 (192)"}, CaptionCase{"255", "CC 127 (255)"},
                      CaptionCase{"1000", "CC 872 (1000)"}, CaptionCase{"-1", "(-1)"},
                      // None and what the drivers count as unmapped: no caption.
                      CaptionCase{"null", ""}, CaptionCase{"\"60\"", ""}, CaptionCase{"60.5", ""},
                      CaptionCase{"true", ""}, CaptionCase{"18446744073709551615", ""}));

TEST(Grid, SeventeenRowsOfTwelveWithTheCodesInOrderAndTheFillersAtTheEndOfEachBlock) {
    const auto places = grid_places();
    ASSERT_EQ(places.size(), 17u * GRID_COLUMNS);
    std::vector<int> codes;
    std::vector<size_t> fillers;
    for (size_t i = 0; i < places.size(); ++i) {
        if (places[i]) codes.push_back(*places[i]);
        else fillers.push_back(i);
    }
    // Stops the test here on a wrong count, so the loop below cannot read past the end.
    ASSERT_EQ(codes.size(), size_t(GRID_CELLS));
    for (int i = 0; i < GRID_CELLS; ++i) EXPECT_EQ(codes[i], i);
    // The 128 notes fill ten rows and eight places of the eleventh, leaving 128 to 131 empty. The
    // 64 controllers then take places 132 to 195, and the last eight places of the 204 are
    // fillers.
    EXPECT_EQ(fillers, (std::vector<size_t>{128, 129, 130, 131, 196, 197, 198, 199, 200, 201, 202, 203}));
    EXPECT_EQ(code_name(135), "CC 7");
    EXPECT_EQ(code_name(64), "E4");
    EXPECT_TRUE(has_grid_cell(191));
    EXPECT_FALSE(has_grid_cell(192));
    EXPECT_FALSE(has_grid_cell(-1));
}

struct CaptureCase {
    RytmoMidiMessage message;
    std::optional<int> code;
};

// A controller is given as 128 plus its number: 7 becomes 135. Controller 70 becomes 198, a valid
// code even though the grid has no cell for it.
TEST(Capture, NoteOnGivesItsNoteControlChangeItsControllerAndNothingElseCounts) {
    const CaptureCase cases[] = {
        {{0, "note_on", 64, 100}, 64},        {{9, "note_on", 0, 0}, 0},  // velocity is not looked at
        {{0, "control_change", 7, 127}, 135}, {{3, "control_change", 70, 0}, 198},
        {{0, "note_off", 64, 0}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(captured_code(c.message), c.code) << c.message;
}

}  // namespace
