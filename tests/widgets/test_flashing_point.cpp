// Beat dots: colours from the colour table, lit and blink queued to the main thread, the tap cycle.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTest>
#include <thread>

#include "appcode/utils/clock.h"
#include "appcode/widgets/flashing_point.h"
#include "support/test_support.h"
#include "utils/clickers/clicker_test_support.h"

using namespace rvx;
using namespace rvx::test;
using ::testing::ElementsAre;

namespace {

class FlashingPointTest : public ::testing::Test {
protected:
    TestApp app;
};

struct ColourCase {
    int strength;
    const char* dark;
    const char* light;
};

class DotColourTest : public FlashingPointTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(DotColourTest, ShowsTheStrengthsDarkOrLightColour) {
    const ColourCase& c = GetParam();
    FlashingPointLabel dot(c.strength, nullptr, 0, false);
    EXPECT_EQ(hex(dot.color()), c.dark);
    dot.set_lighted_up(true);
    EXPECT_EQ(hex(dot.color()), c.light);
    // Changing the strength of a lit dot shows the new strength lit.
    dot.set_strength((c.strength + 1) % 4);
    EXPECT_EQ(hex(dot.color()), hex(app.app.color_pallet.dots.at((c.strength + 1) % 4).light));
}

INSTANTIATE_TEST_SUITE_P(Table, DotColourTest,
                         ::testing::Values(ColourCase{0, "#000000", "#222222"}, ColourCase{1, "#246528", "#3D7C41"},
                                           ColourCase{2, "#9E854D", "#FFAB00"}, ColourCase{3, "#8F4D4F", "#D50100"}));

TEST_F(FlashingPointTest, LitFromAnotherThreadChangesTheRowOnlyOnTheMainThread) {
    MetronomeTabStub tab;
    std::thread([&] { tab.dot(0)->lit(); }).join();
    EXPECT_THAT(tab.colors(), ElementsAre("#9E854D", "#246528", "#246528", "#246528"));
    process_events();
    EXPECT_THAT(tab.colors(), ElementsAre("#FFAB00", "#246528", "#246528", "#246528"));
    tab.dot(2)->lit();  // queued also on the main thread
    EXPECT_TRUE(tab.dot(0)->lighted_up());
    process_events();
    EXPECT_THAT(tab.colors(), ElementsAre("#9E854D", "#246528", "#3D7C41", "#246528"));
    EXPECT_FALSE(tab.dot(0)->lighted_up());
    std::thread([&] { tab.dot(2)->dimm_dot(); }).join();
    process_events();
    EXPECT_THAT(tab.colors(), ElementsAre("#9E854D", "#246528", "#246528", "#246528"));
}

TEST_F(FlashingPointTest, DotTakenOutOfItsRowIgnoresALitQueuedBefore) {
    MetronomeTabStub tab;
    tab.dot(1)->lit();
    process_events();
    FlashingPointLabel* leaving = tab.dot(3);
    leaving->lit();
    tab.row->layout()->removeWidget(leaving);  // out of the row, not yet deleted
    process_events();
    EXPECT_THAT(tab.colors(), ElementsAre("#9E854D", "#3D7C41", "#246528"));
    EXPECT_FALSE(leaving->lighted_up());
    FlashingPointLabel orphan(2, nullptr, 0, false);  // no row at all
    orphan.lit();
    process_events();
    EXPECT_FALSE(orphan.lighted_up());
}

TEST_F(FlashingPointTest, EachBlinkDimsItsOwnFiftyMillisecondsLater) {
    ScopedManualClock clock;
    ConcertTabStub tab;
    std::thread([&] { tab.dot->blink(3); }).join();
    process_events();
    EXPECT_EQ(hex(tab.dot->color()), "#D50100");
    clock.advance(0.03);
    tab.dot->blink(2);
    process_events();
    EXPECT_EQ(hex(tab.dot->color()), "#FFAB00");
    clock.advance(0.02);  // the first blink's dim
    process_events();
    EXPECT_EQ(hex(tab.dot->color()), "#000000");
    EXPECT_EQ(clock.pending(), 1);  // the second blink's dim is still due
    clock.advance(0.03);
    process_events();
    EXPECT_EQ(clock.pending(), 0);
    EXPECT_EQ(tab.dot->strength(), 0);
}

TEST_F(FlashingPointTest, TapsCycleTheStrengthIntoTheHandlersPattern) {
    MetronomeTabStub tab({1, 2, 3, 1});
    FlashingPointLabel* dot = tab.dot(0);
    std::vector<QString> shown;
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(dot, Qt::LeftButton);
        shown.push_back(hex(dot->color()));
    }
    EXPECT_THAT(tab.item_writes, ElementsAre(std::pair{0, 2}, std::pair{0, 3}, std::pair{0, 0}, std::pair{0, 1}));
    EXPECT_THAT(shown, ElementsAre("#9E854D", "#8F4D4F", "#000000", "#246528"));
    EXPECT_THAT(tab.params, ElementsAre(1, 2, 3, 1));

    // A lit dot of strength 3 turns to the light colour of 0; only its own index is written.
    tab.dot(2)->_lit();
    tab.item_writes.clear();
    QTest::mouseClick(tab.dot(2), Qt::LeftButton);
    EXPECT_EQ(hex(tab.dot(2)->color()), "#222222");
    EXPECT_THAT(tab.item_writes, ElementsAre(std::pair{2, 0}));
    EXPECT_THAT(tab.params, ElementsAre(1, 2, 0, 1));
}

TEST_F(FlashingPointTest, NotClickableDotIgnoresTaps) {
    ConcertTabStub tab;
    QTest::mouseClick(tab.dot, Qt::LeftButton);
    EXPECT_EQ(tab.dot->strength(), 0);
    // A press that leaves the dot before release is no tap either.
    MetronomeTabStub row;
    row.resize(400, 100);
    row.row->resize(400, 100);
    QTest::mousePress(row.dot(0), Qt::LeftButton);
    QTest::mouseRelease(row.dot(0), Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_TRUE(row.item_writes.empty());
}

}  // namespace
