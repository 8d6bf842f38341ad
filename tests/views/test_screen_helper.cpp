/*
 * Exercises opening and closing named screens through ScreenHelper, over a ScreenManager that
 * starts with a single screen, "hub". The fixture builds a new manager for each test and registers
 * a factory for "screen_test" whose screens count their init() calls. The tests follow a screen
 * from open(), through its fade, to init() at the end, and back to the hub by close() or back().
 * Some wait in real time; others put in a manual clock first and step the fade themselves.
 */
#include <gtest/gtest.h>

#include <QPointer>

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "appcode/utils/clock.h"
#include "appcode/utils/main_app.h"
#include "appcode/views/base_screen.h"
#include "appcode/views/screen_helper.h"
#include "support/test_support.h"

using namespace rvx;

namespace {

class CountingScreen : public RvxScreen {
public:
    using RvxScreen::RvxScreen;
    // Shared by all instances, since the factory makes a new object per opening; SetUp zeroes it
    // so that no count carries over between tests.
    static inline int inits = 0;
    void init() override {
        ++inits;
        // The base init() is not called here, so the override sets this itself.
        initialized = true;
    }
};

class ScreenHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        CountingScreen::inits = 0;
        sm = new ScreenManager();
        app.sm = sm;
        sm->resize(400, 300);
        sm->add_widget(new Screen("hub"));
        sm->show();
        ScreenHelper::register_screen("screen_test", [](const QString& name) { return new CountingScreen(name); });
    }
    // Runs before the fixture's members are destroyed, so app still exists while the manager is
    // deleted.
    void TearDown() override { delete sm; }
    MainApp app;
    ScreenManager* sm = nullptr;
};

TEST_F(ScreenHelperTest, OpenFadesInThenBuildsContentOnceAndCloseRemovesTheScreen) {
    ASSERT_TRUE(ScreenHelper::open("screen_test"));
    EXPECT_EQ(sm->current(), "screen_test");
    EXPECT_EQ(CountingScreen::inits, 0);  // built at the end of the fade
    EXPECT_TRUE(sm->transition_running());
    ASSERT_TRUE(test::wait_until([&] { return CountingScreen::inits == 1; }, 2000));
    EXPECT_EQ(ScreenHelper::last_opened_screen.value_or(""), "hub");

    // A QPointer turns null when its object is destroyed, which shows the deletion without owning
    // the screen. The name is gone right after close(), but the object may outlive it briefly,
    // hence the wait.
    QPointer<Screen> first = ScreenHelper::opened_screen;
    ScreenHelper::close();
    EXPECT_EQ(sm->current(), "hub");
    EXPECT_FALSE(sm->has_screen("screen_test"));
    ASSERT_TRUE(test::wait_until([&] { return first.isNull(); }, 2000));

    ASSERT_TRUE(ScreenHelper::open("screen_test"));
    ASSERT_TRUE(test::wait_until([&] { return CountingScreen::inits == 2; }, 2000));  // a new object each time
}

TEST_F(ScreenHelperTest, FadeRunsOnTheClockAndEntersAtItsEnd) {
    ScopedManualClock clock;
    ASSERT_TRUE(ScreenHelper::open("screen_test"));
    auto* veil = sm->findChild<QLabel*>();
    ASSERT_NE(veil, nullptr);
    auto* effect = static_cast<QGraphicsOpacityEffect*>(veil->graphicsEffect());
    const double duration = ScreenTransitions::ENTER.duration;
    // Two halves add up to the full duration: opacity is near 0.5 after the first, and init() has
    // run by the time the second advance() returns.
    clock.advance(duration / 2);
    EXPECT_NEAR(effect->opacity(), 0.5, 0.1);
    EXPECT_TRUE(sm->transition_running());
    EXPECT_EQ(CountingScreen::inits, 0);
    clock.advance(duration / 2);
    EXPECT_FALSE(sm->transition_running());
    EXPECT_EQ(CountingScreen::inits, 1);
}

TEST_F(ScreenHelperTest, UnregisteredNameOpensNothing) {
    EXPECT_FALSE(ScreenHelper::open("screen_nowhere"));
    EXPECT_EQ(sm->current(), "hub");
}

TEST_F(ScreenHelperTest, BackOfTheScreenReturnsToTheHub) {
    ASSERT_TRUE(ScreenHelper::open("screen_test"));
    auto* screen = static_cast<RvxScreen*>(ScreenHelper::opened_screen.data());
    screen->back();
    EXPECT_EQ(sm->current(), "hub");
}

// Only a screen that has not entered yet is held off during its fade: the hub, shown from the
// start, takes a press during the fade back to it.
TEST_F(ScreenHelperTest, OnlyAScreenNotYetEnteredIgnoresPressesDuringItsFade) {
    ScopedManualClock clock;
    int hub_presses = 0;
    auto* on_hub = new QPushButton("hub", sm->get_screen("hub"));
    QObject::connect(on_hub, &QPushButton::pressed, [&] { ++hub_presses; });
    ASSERT_TRUE(ScreenHelper::open("screen_test"));
    Screen* screen = sm->current_screen();
    int presses = 0;
    auto* on_screen = new QPushButton("screen", screen);
    // Qt does not show a child added to an already visible parent by itself.
    on_screen->show();
    QObject::connect(on_screen, &QPushButton::pressed, [&] { ++presses; });
    QTest::mouseClick(on_screen, Qt::LeftButton);
    EXPECT_EQ(presses, 0);
    clock.advance(ScreenTransitions::ENTER.duration);
    QTest::mouseClick(on_screen, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    ScreenHelper::close();
    // The clock has not moved since close(), so the next press lands during the fade back.
    ASSERT_TRUE(sm->transition_running());
    QTest::mouseClick(on_hub, Qt::LeftButton);
    EXPECT_EQ(hub_presses, 1);
}

}  // namespace
