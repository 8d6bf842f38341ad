// The visual clicker routes clicks from an engine's thread to the dots, on the main thread.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "appcode/utils/clickers/base.h"
#include "appcode/utils/clickers/visual.h"
#include "appcode/utils/clock.h"
#include "support/test_support.h"
#include "utils/clickers/clicker_test_support.h"

using namespace rvx;
using namespace rvx::test;
using ::testing::ElementsAre;

namespace {

// update() as the engines call it: from a thread of their own.
void update_from_thread(int count, int strength) {
    std::thread([=] { RytmoClickerBase::visual_clicker_update(count, strength); }).join();
}

class VisualClickerTest : public ::testing::Test {
protected:
    TestApp app;
};

TEST_F(VisualClickerTest, MetronomeRowLightsTheDotOfTheBeatOnTheMainThread) {
    MetronomeTabStub tab;
    app.app.set_visual_clicker(std::make_shared<VisualClicker>(&tab));
    update_from_thread(1, 2);
    EXPECT_THAT(tab.colors(), ElementsAre("#9E854D", "#246528", "#246528", "#246528"));  // nothing before the loop
    process_events();
    EXPECT_THAT(tab.colors(), ElementsAre("#FFAB00", "#246528", "#246528", "#246528"));
    update_from_thread(4, 1);
    process_events();
    EXPECT_THAT(tab.colors(), ElementsAre("#9E854D", "#246528", "#246528", "#3D7C41"));
    update_from_thread(5, 1);  // beyond the row: nothing changes, nothing raised
    process_events();
    EXPECT_THAT(tab.colors(), ElementsAre("#9E854D", "#246528", "#246528", "#3D7C41"));
}

// The engine's thread may hold the last reference (the tab replaced the visual clicker meanwhile):
// the click it queued is dropped there, as when the visual clicker goes on the main thread.
TEST_F(VisualClickerTest, LastReferenceLetGoOnTheEngineThreadDropsTheQueuedClick) {
    MetronomeTabStub tab;
    auto visual = std::make_shared<VisualClicker>(&tab);
    std::thread([visual = std::move(visual)]() mutable {
        visual->update(2, 1);
        visual.reset();
    }).join();
    process_events();
    EXPECT_THAT(tab.colors(), ElementsAre("#9E854D", "#246528", "#246528", "#246528"));
    app.app.set_visual_clicker(std::make_shared<VisualClicker>(&tab));  // the row still takes clicks
    update_from_thread(3, 1);
    process_events();
    EXPECT_THAT(tab.colors(), ElementsAre("#9E854D", "#246528", "#3D7C41", "#246528"));
}

// A strength outside the colour table (9, no colour to check) raises nothing on the main thread.
TEST_F(VisualClickerTest, ConcertDotBlinksInTheStrengthsColour) {
    ScopedManualClock clock;
    ConcertTabStub tab;
    app.app.set_visual_clicker(std::make_shared<VisualClicker>(&tab));
    struct Case {
        int count;
        int strength;
        const char* lit;  // nullptr: not checked
    };
    for (const Case& c : {Case{1, 9, nullptr}, Case{2, 3, "#D50100"}, Case{2, 0, "#222222"}, Case{2, 1, "#3D7C41"}}) {
        update_from_thread(c.count, c.strength);
        EXPECT_NO_THROW(process_events()) << c.strength;
        if (c.lit) {
            EXPECT_EQ(hex(tab.dot->color()), c.lit) << c.strength;
        }
        clock.advance(0.05);
        process_events();
        EXPECT_EQ(hex(tab.dot->color()), "#000000") << c.strength;
        EXPECT_EQ(tab.dot->strength(), 0);
    }
}

TEST_F(VisualClickerTest, RootWithoutDotsOrWithoutItsRowIgnoresEveryClick) {
    QWidget plain;
    MetronomeTabStub no_row;
    no_row.offers_row = false;
    for (QObject* root : {static_cast<QObject*>(&plain), static_cast<QObject*>(&no_row)}) {
        auto visual = std::make_shared<VisualClicker>(root);
        app.app.set_visual_clicker(visual);
        update_from_thread(1, 2);
        process_events();
    }
    EXPECT_THAT(no_row.colors(), ElementsAre("#9E854D", "#246528", "#246528", "#246528"));
    EXPECT_EQ(VisualClicker(&plain).flashing_function(), VisualClicker::Route::none);
}

TEST_F(VisualClickerTest, AClickInFlightLightsTheDotOfTheRowAsItIsWhenDelivered) {
    MetronomeTabStub tab;
    app.app.set_visual_clicker(std::make_shared<VisualClicker>(&tab));
    update_from_thread(2, 1);
    tab.params = {1, 1, 1};
    tab.draw_flashing_points();  // the dots rebuilt before the report is delivered: the new dot lights
    process_events();
    EXPECT_THAT(tab.colors(), ElementsAre("#246528", "#3D7C41", "#246528"));
}

TEST_F(VisualClickerTest, AClickInFlightReachesNoDotOnceItsRowOrItsVisualClickerIsGone) {
    MetronomeTabStub tab;
    ConcertTabStub concert;
    const auto unlit = ElementsAre("#9E854D", "#246528", "#246528", "#246528");

    app.app.set_visual_clicker(std::make_shared<VisualClicker>(&tab));
    update_from_thread(1, 1);
    app.app.set_visual_clicker(std::make_shared<VisualClicker>(&concert));  // the concert tab's init, meanwhile
    process_events();
    EXPECT_THAT(tab.colors(), unlit);
    EXPECT_EQ(hex(concert.dot->color()), "#000000");  // nor does it reach the new clicker's dot

    app.app.set_visual_clicker(std::make_shared<VisualClicker>(&tab));
    update_from_thread(1, 1);
    delete tab.row;  // the row gone; a new one in its place belongs to the next visual clicker only
    tab.row = new BeatDotRow(&tab, &tab);
    tab.draw_flashing_points();
    process_events();
    EXPECT_THAT(tab.colors(), unlit);
    update_from_thread(1, 1);  // later clicks of that clicker too
    process_events();
    EXPECT_THAT(tab.colors(), unlit);

    app.app.set_visual_clicker(nullptr);  // no visual clicker at all
    update_from_thread(1, 1);
    process_events();
    EXPECT_THAT(tab.colors(), unlit);

    app.app.set_visual_clicker(std::make_shared<VisualClicker>(&tab));  // the new row's own clicker
    update_from_thread(1, 1);
    process_events();
    EXPECT_THAT(tab.colors(), ElementsAre("#FFAB00", "#246528", "#246528", "#246528"));
}

}  // namespace
