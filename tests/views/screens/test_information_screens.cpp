// The about and platform screens.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>

#include "appcode/const.h"
#include "appcode/utils/clock.h"
#include "appcode/utils/platform.h"
#include "appcode/views/screens/about_screen.h"
#include "appcode/views/screens/platform_screen.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/small_widgets.h"
#include "kivy_translate/kvtranslate.h"
#include "views/app_fixture.h"

using namespace rvx;

namespace {

// Drives the about and platform screens as real widgets in a running app, then the about screen's
// links on each device kind. The fixture's tests open a screen by its name, press its buttons or
// call its methods, and compare its index, message and labels with the translated texts. Going
// back must reach the hub before a screen is opened again. The link tests build the about screen
// on its own, without the fixture, and compare the addresses a recording platform collected, in
// the order of the presses.
class InformationScreensTest : public test::RunningAppTest {
protected:
    void SetUp() override { build(); }
};

TEST_F(InformationScreensTest, AboutOpensOnTheFirstPageWithTitleAndVersion) {
    auto* about = open_screen<ScreenAbout>("screen_about");
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->initialized);
    EXPECT_EQ(about->index(), 0);
    EXPECT_EQ(about->texts().size(), 6u);
    EXPECT_EQ(about->message(), Trans::_(ScreenAbout::message_ids()[0]));
    EXPECT_EQ(about->page_label()->text(), about->message());
    // The version is joined on after the lookup, so the translation key is the bare title.
    EXPECT_EQ(about->title()->text(), (*app->trans())["About Rytmovex"] + " (1.5.5)");
}

// Each row: the presses from the first page and the page they end on.
struct PagerCase {
    const char* presses;  // '<' previous, '>' next
    int index;
};

TEST_F(InformationScreensTest, ThePagerStopsAtBothEnds) {
    // Surplus presses at an end are not remembered: in ">>>>>><" the fifth press reaches page 5,
    // the sixth leaves it there and one step back gives 4, where a plain count would give 5.
    const std::vector<PagerCase> cases = {
        {"<", 0}, {"<<<", 0}, {">", 1}, {">>>>>", 5}, {">>>>>>", 5}, {">>>>>><", 4}, {">><", 1}, {">>>>>>>>>><<<<<<<<", 0}};
    for (const PagerCase& c : cases) {
        // Opened anew for each case, so that every row counts from page 0.
        auto* about = open_screen<ScreenAbout>("screen_about");
        ASSERT_NE(about, nullptr);
        for (const char* p = c.presses; *p; ++p)
            QTest::mouseClick(*p == '<' ? about->previous_button() : about->next_button(), Qt::LeftButton);
        EXPECT_EQ(about->index(), c.index) << c.presses;
        EXPECT_EQ(about->page_label()->text(), Trans::_(ScreenAbout::message_ids()[static_cast<size_t>(c.index)]))
            << c.presses;
        about->back();
        ASSERT_EQ(current_screen()->name(), "hub");
    }
    // Out-of-range pages are taken to the nearest end.
    auto* about = open_screen<ScreenAbout>("screen_about");
    // The buttons move one page at a time, so only a direct call can ask for a page this far
    // outside 0 to 5.
    about->_change_message(42);
    EXPECT_EQ(about->index(), 5);
    about->_change_message(-3);
    EXPECT_EQ(about->index(), 0);
    EXPECT_EQ(about->message(), about->texts()[0]);
}

TEST_F(InformationScreensTest, ReopeningTheAboutScreenStartsAtTheFirstPage) {
    auto* about = open_screen<ScreenAbout>("screen_about");
    // Leaves from a page other than the first, so an index kept across openings would show.
    about->_change_message(3);
    about->back();
    ASSERT_EQ(current_screen()->name(), "hub");
    // The pointer is taken again because the screen that was left need not outlive back().
    about = open_screen<ScreenAbout>("screen_about");
    EXPECT_EQ(about->index(), 0);
    EXPECT_EQ(about->message(), about->texts()[0]);
}

TEST_F(InformationScreensTest, PagesAndTitleFollowTheLanguage) {
    auto* about = open_screen<ScreenAbout>("screen_about");
    // The language changes while the screen is open; the title must follow without a reopening.
    app->_init_translations("DE");
    EXPECT_EQ(about->title()->text(), (*app->trans())["About Rytmovex"] + " (1.5.5)");
    // Without this, a missing German text that fell back to English would satisfy the line above.
    EXPECT_NE(about->title()->text(), "About Rytmovex (1.5.5)");
    // The page text is translated again at the next turn.
    QTest::mouseClick(about->next_button(), Qt::LeftButton);
    EXPECT_EQ(about->message(), Trans::_(ScreenAbout::message_ids()[1]));
    EXPECT_NE(about->message(), QString::fromUtf8(ScreenAbout::message_ids()[1]));
    app->_init_translations("EN");
}

// A press during the enter fade, before init has built the page, turned the page and the next
// press skipped one. The screen takes no input until it has entered.
TEST_F(InformationScreensTest, PressesDuringTheEnterFadeReachNothing) {
    static QPointingDevice* finger = QTest::createTouchDevice();
    struct InputCase {
        const char* name;
        std::function<void(QWidget*)> press;
    };
    // Mouse, touch and key events take different routes to a button, so blocking one kind would
    // not prove the others blocked.
    const std::vector<InputCase> cases = {
        {"mouse", [](QWidget* b) { QTest::mouseClick(b, Qt::LeftButton); }},
        {"touch",
         [](QWidget* b) {
             QWidget* window = b->window();
             // The touch goes to the window, so the button's centre is mapped to window
             // coordinates. Each statement's temporary sequence sends its event when destroyed,
             // which makes press and release two separate events.
             const QPoint at = b->mapTo(window, b->rect().center());
             QTest::touchEvent(window, finger).press(0, at, window);
             QTest::touchEvent(window, finger).release(0, at, window);
         }},
        {"key",
         [](QWidget* b) {
             b->setFocus();
             QTest::keyClick(b, Qt::Key_Space);
         }},
    };
    for (const InputCase& c : cases) {
        // Time stands still unless advanced, so the fade cannot finish between two presses,
        // however slow the machine.
        ScopedManualClock clock;
        // Opened through the helper directly, because the test needs the screen while its
        // transition is still running.
        ASSERT_TRUE(ScreenHelper::open("screen_about"));
        auto* about = qobject_cast<ScreenAbout*>(sm()->current_screen());
        ASSERT_NE(about, nullptr);
        ASSERT_TRUE(sm()->transition_running());
        const double fade = ScreenTransitions::ENTER.duration;
        c.press(about->next_button());
        // One press falls at the start of the fade and one halfway; the later advance brings the
        // total to one and a half durations, past the end.
        clock.advance(fade / 2);
        c.press(about->next_button());
        EXPECT_FALSE(about->initialized) << c.name;
        clock.advance(fade);
        ASSERT_FALSE(sm()->transition_running()) << c.name;
        EXPECT_TRUE(about->initialized) << c.name;
        // Still the first page: the two early presses were dropped, not queued until init.
        EXPECT_EQ(about->index(), 0) << c.name;
        EXPECT_EQ(about->page_label()->text().toStdString(), about->texts()[0].toStdString()) << c.name;
        // Entered, it turns one page per press.
        c.press(about->next_button());
        EXPECT_EQ(about->index(), 1) << c.name;
        c.press(about->next_button());
        EXPECT_EQ(about->index(), 2) << c.name;
        EXPECT_EQ(about->page_label()->text().toStdString(), about->texts()[2].toStdString()) << c.name;
        about->back();
        clock.advance(fade);
        ASSERT_EQ(sm()->current(), "hub");
    }
}

TEST_F(InformationScreensTest, PlatformScreenShowsTheVersionAndReturnsToThePreviousScreen) {
    auto* platform = open_screen<ScreenPlatform>("screen_platform");
    ASSERT_NE(platform, nullptr);
    EXPECT_TRUE(platform->initialized);
    EXPECT_EQ(platform->title()->text(), (*app->trans())["Platform info"]);
    ASSERT_EQ(platform->rows().size(), 1u);
    PlatformScreenRow* row = platform->rows()[0];
    EXPECT_EQ(row->row_name(), (*app->trans())["Version"]);
    EXPECT_EQ(row->value(), "1.5.5");
    EXPECT_EQ(row->name_label()->text_style().color, QColor::fromRgbF(1, 1, 1, 1));
    EXPECT_EQ(row->value_label()->text_style().color, QColor::fromRgbF(1, 1, 1, 0.6));
    EXPECT_LT(row->name_label()->x(), row->value_label()->x());

    {
        test::StdoutCapture out;
        // The screen is initialised already, so both calls here take the repeated-init path and
        // differ only in the debug flag.
        platform->init();
        EXPECT_EQ(out.text(), "");  // the line is for debug mode only
        app->debug = true;
        platform->init();
        EXPECT_EQ(out.text(), "already initialized\n");
        app->debug = false;
    }
    QTest::mouseClick(platform->findChild<SymbolButton*>(), Qt::LeftButton);
    EXPECT_EQ(current_screen()->name(), "hub");
    // The hub is current before the helper's pointer to the old screen is necessarily cleared,
    // hence the wait.
    EXPECT_TRUE(test::wait_until([&] { return !ScreenHelper::opened_screen; }));  // removed
    auto* again = open_screen<ScreenPlatform>("screen_platform");
    EXPECT_NE(again, nullptr);
    EXPECT_FALSE(again->rows().empty());
}

// The links of the about screen on each device kind.
struct LinksCase {
    const char* device;
    bool donation;
    bool rate;
    QString rate_opens;  // the store page the rate link opens
};

class AboutLinks : public ::testing::TestWithParam<LinksCase> {};

TEST_P(AboutLinks, FollowTheDeviceKind) {
    const LinksCase& c = GetParam();
    // A fixed density keeps the layout in the 800 x 360 window the same on every display.
    set_density(1.0);
    ScopedRecordingPlatform platform;
    MainApp app;
    // Set before the disabled features are worked out and the screen is built, so that both see
    // this device kind.
    app.device = c.device;
    app._init_disabled_features();
    ScreenAbout about("screen_about");
    about.resize(800, 360);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    EXPECT_EQ(about.donation_block()->should_display(), c.donation);
    EXPECT_EQ(about.donation_block()->shown_children().size(), c.donation ? 1u : 0u);
    EXPECT_EQ(about.rate_block()->should_display(), c.rate);
    EXPECT_EQ(about.rate_block()->shown_children().size(), c.rate ? 1u : 0u);
    // The rate link has its own action exactly where a store page is expected: android and ios in
    // the cases below.
    EXPECT_EQ(static_cast<bool>(about.rate_link()->custom_action), !c.rate_opens.isEmpty());
    // The three parts keep their places whether shown or not.
    EXPECT_NEAR(about.rate_block()->width(), about.report_link()->width(), 1);
    EXPECT_LT(about.donation_block()->x(), about.rate_block()->x());
    EXPECT_LT(about.rate_block()->x(), about.report_link()->x());

    auto press = [](HyperlinkLabel* link, int x) { QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(x, link->height() / 2)); };
    press(about.report_link(), about.report_link()->width() - 4);
    // Addresses are added in the order of the presses, since the vectors are compared element by
    // element: android ends with three, linux with report and donation, ios with report and store.
    std::vector<QString> expected = {QString::fromStdString(url("REPORT_BUG_OR_SUGGESTION"))};
    if (c.donation) {
        press(about.donation_link(), 4);
        expected.push_back(QString::fromStdString(url("BUYMEACOFFE")));
    }
    if (c.rate) {
        test::StdoutCapture out;
        press(about.rate_link(), about.rate_link()->width() / 2);
        expected.push_back(c.rate_opens);
        // Only ios and android have the rate link, so whatever is not ios here is android.
        EXPECT_EQ(out.text(), std::string(c.device) == "ios" ? "open IOS store\n" : "open ANDROID store\n");
    }
    EXPECT_EQ(platform.opened_urls, expected);
}

// The last argument names each case after its device, so a failure reads as ".../android" rather
// than an index; gtest needs these names to be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Devices, AboutLinks,
    ::testing::Values(LinksCase{"android", true, true, QString::fromStdString(play_store_url())},
                      LinksCase{"ios", false, true, QString::fromStdString(app_store_url())},
                      LinksCase{"linux", true, false, {}}, LinksCase{"windows", true, false, {}},
                      LinksCase{"macos", true, false, {}}, LinksCase{"raspberry", true, false, {}}),
    [](const auto& info) { return std::string(info.param.device); });

}  // namespace
