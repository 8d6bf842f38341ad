#include <gtest/gtest.h>

#include <QPointingDevice>
#include <QTest>

#include "appcode/queries/setting.h"
#include "appcode/utils/footswitch/base.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "appcode/utils/tab_protocol.h"
#include "appcode/views/hub.h"
#include "appcode/widgets/hub_menu_button.h"
#include "kivy_translate/kvtranslate.h"
#include "queries/db_fixture.h"
#include "support/test_support.h"

using namespace rvx;

namespace {

// One log for all tabs, so that the order of calls between tabs can be checked too. It outlives
// each test, which is why SetUp clears it before the hub is built.
std::vector<std::string> g_calls;

// A tab's capabilities are the interfaces its class inherits; this one can be initialised, played
// and told to stop a held button.
class PlayingTab : public QWidget, public TabInit, public TabPlayable, public TabHoldRepeat {
public:
    explicit PlayingTab(std::string name) : name_(std::move(name)) {}
    void init() override { g_calls.push_back(name_ + ".init"); }
    bool play() const override { return playing; }
    // Logs each call, but changes the state only when force_stop is true; an empty value or false
    // leaves playing as it was.
    void play_pause(std::optional<bool> force_stop) override {
        g_calls.push_back(name_ + ".play_pause");
        if (force_stop.value_or(false)) playing = false;
    }
    void stop_hold_button() override { g_calls.push_back(name_ + ".stop_hold"); }
    bool playing = false;

private:
    std::string name_;
};

// Remembers the address of the last object touched, so a test can compare it with a header.
class SelectorTab : public PlayingTab, public SelectorHost {
public:
    SelectorTab() : PlayingTab("selector") {}
    void set_mode(const QString&) override {}
    const QObject* last_touch() const override { return touch; }
    void set_last_touch(const QObject* t) override { touch = t; }
    const QObject* touch = nullptr;
};

// Adds the popup hook, which lets the log show where closing popups comes among the other hooks.
class ConcertLikeTab : public PlayingTab, public TabClosesPopups {
public:
    ConcertLikeTab() : PlayingTab("concert") {}
    void _close_all_popups() override { g_calls.push_back("concert.close_popups"); }
};

class HubTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        app.device = "linux";
        // The third tab is a bare QWidget with no capability at all, so the hub has to pass over
        // it without calling a hook.
        hub = new HubScreen("hub", {{QString(QChar(0xF04B)), "Metronome", [] { return new SelectorTab(); }},
                                    {QString(QChar(0xF008)), "Concert", [] { return new ConcertLikeTab(); }},
                                    {QString(QChar(0xF085)), "Settings", [] { return new QWidget(); }}});
        hub->resize(800, 360);
        hub->show();
    }
    // The hub has no parent, so it is deleted by hand, and here rather than later: app is a member
    // of the fixture and must still exist while the hub goes.
    void TearDown() override { delete hub; }
    MainApp app;
    HubScreen* hub = nullptr;
};

TEST_F(HubTest, BuildingInitialisesTheFirstTabOnceAndRegistersTheHeaders) {
    // Only the tab on show is initialised; the concert tab gets its init when it is first chosen.
    EXPECT_EQ(g_calls, std::vector<std::string>{"selector.init"});
    EXPECT_EQ(app.current_tab(), hub->tab_items()[0]);
    EXPECT_EQ(app.labels.size(), 3u);
    EXPECT_EQ(app.footswitch_button.data(), hub->footswitch_button());
}

TEST_F(HubTest, ChangingTabsRunsTheHooksByCapability) {
    auto* metronome = static_cast<PlayingTab*>(hub->tab_items()[0]);
    metronome->playing = true;
    g_calls.clear();
    // A press alone changes the tab; no release is needed.
    QTest::mousePress(hub->headers()[2], Qt::LeftButton);  // settings: offers nothing
    EXPECT_FALSE(metronome->playing);
    EXPECT_EQ(app.current_tab(), hub->tab_items()[2]);
    // The stopping hooks run on every tab that offers them, not just the one being left: the
    // concert tab was never on show, yet it is stopped too. For each tab the order is hold button,
    // playing, popups.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"selector.stop_hold", "selector.play_pause", "concert.stop_hold",
                                                 "concert.play_pause", "concert.close_popups"}));
    g_calls.clear();
    QTest::mousePress(hub->headers()[1], Qt::LeftButton);
    // Only the first entry is checked: the chosen tab's init comes ahead of any other hook.
    EXPECT_EQ(g_calls.front(), "concert.init");
    EXPECT_EQ(app.current_tab(), hub->tab_items()[1]);
    g_calls.clear();
    QTest::mousePress(hub->headers()[1], Qt::LeftButton);  // the tab on show: no change
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(HubTest, ChoosingATabByItsHeaderIsItsLastTouch) {
    auto* tab = static_cast<SelectorTab*>(hub->tab_items()[0]);
    tab->touch = hub;  // as if a selector had been pressed last
    QTest::mousePress(hub->headers()[1], Qt::LeftButton);
    QTest::mousePress(hub->headers()[0], Qt::LeftButton);
    EXPECT_EQ(tab->touch, hub->headers()[0]);
}

TEST_F(HubTest, HeadersShareTheStripBesideTheFootswitchButton) {
    for (int width : {800, 480, 1200}) {
        hub->resize(width, 360);
        // The button takes 42 px, the rest is split in three, and each header gives up 1 px. For
        // 800: 758 / 3 = 252.67, less 1 is 251.67, cut to 251; for 480: 438 / 3 - 1 = 145.
        const int expected = static_cast<int>((width - dp(42)) / 3.0 - dp(1));
        for (HubMenuButton* header : hub->headers()) {
            EXPECT_EQ(header->width(), expected) << width;
            EXPECT_EQ(header->height(), 42);
        }
        EXPECT_EQ(hub->footswitch_button()->geometry(), QRect(width - 42, 2, 42, 44)) << width;
    }
}

TEST_F(HubTest, HeaderMarkupFollowsTheLabelPreference) {
    HubMenuButton* header = hub->headers()[0];
    EXPECT_EQ(header->text(), QString("[font=res/rezizur.otf]") + QChar(0xF04B) +
                                  "[/font]    [size=12][color=#CCCCCC]Metronome[/color][/size]");
    // A catalogue with a single entry is enough, as only this header's caption is read.
    auto polish = std::make_shared<TransDict>();
    polish->insert("Metronome", "Metronom");
    app.set_trans(polish);
    reset_all_labels();  // what the language switch runs
    EXPECT_EQ(header->text(), QString("[font=res/rezizur.otf]") + QChar(0xF04B) +
                                  "[/font]    [size=12][color=#CCCCCC]Metronom[/color][/size]");
    app.preferences["show_labels_on_icons"] = false;
    reset_all_labels();
    // Without the caption the four spaces after the glyph go as well.
    EXPECT_EQ(header->text(), QString("[font=res/rezizur.otf]") + QChar(0xF04B));
}

// Taps of headers, by mouse or by finger; whatever is tapped how often, the header of the tab on show
// (the last one tapped) is the only one checked, so highlighted and underlined.
struct HeaderTapCase {
    int tabs;
    std::vector<int> taps;  // header indexes; even positions by mouse, odd ones by finger
};

class HeaderHighlight : public ::testing::TestWithParam<HeaderTapCase> {};

TEST_P(HeaderHighlight, StaysOnTheTabOnShow) {
    const HeaderTapCase& c = GetParam();
    MainApp app;
    app.device = "linux";
    std::vector<HubScreen::TabSpec> entries;
    for (int i = 0; i < c.tabs; ++i) entries.push_back({QString(QChar(0xF04B)), "Metronome", [] { return new QWidget(); }});
    // Declared after app, so it is destroyed first and takes the hub, its child, with it while app
    // still exists.
    QWidget window;
    window.resize(800, 360);
    auto* hub = new HubScreen("hub", entries, &window);
    hub->resize(800, 360);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Static, so all cases share a single touch device instead of registering another for each.
    static QPointingDevice* finger = QTest::createTouchDevice();
    int shown = 0;
    for (size_t step = 0; step < c.taps.size(); ++step) {
        HubMenuButton* header = hub->headers()[static_cast<size_t>(c.taps[step])];
        // A touch is sent to the window and not to the header, so the header's centre is needed in
        // window coordinates.
        const QPoint at = header->mapTo(&window, header->rect().center());
        if (step % 2 == 0) {
            QTest::mouseClick(header, Qt::LeftButton);
        } else {
            // Each touchEvent() temporary sends its points when its statement ends, so press and
            // release arrive as two events.
            QTest::touchEvent(&window, finger).press(0, at, &window);
            QTest::touchEvent(&window, finger).release(0, at, &window);
        }
        test::process_events();
        shown = c.taps[step];
        EXPECT_EQ(hub->current_tab(), hub->tab_items()[static_cast<size_t>(shown)]) << "step " << step;
        // Checks all headers after each tap. A plain checkable button would switch itself off at
        // the second tap, and a header left earlier might stay checked; either would show here.
        for (int i = 0; i < c.tabs; ++i)
            EXPECT_EQ(hub->headers()[static_cast<size_t>(i)]->isChecked(), i == shown) << "step " << step << " header " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Taps, HeaderHighlight,
                         ::testing::Values(HeaderTapCase{1, {0, 0, 0, 0, 0}},  // the program's one tab
                                           HeaderTapCase{3, {0, 0, 0, 1, 1, 1, 2, 0, 0}},
                                           HeaderTapCase{3, {2, 2, 1, 0, 1, 1}}),
                         [](const auto& info) { return std::to_string(info.param.tabs) + "_tabs_" + std::to_string(info.index); });

// Each state is set in app before a new button is built, because the button takes its start state
// from there. No value means there is no footswitch to show, false means one is configured but not
// connected.
TEST(FootswitchIndicator, StartStateAndColours) {
    MainApp app;
    app.device = "linux";
    {
        HubMenuFootswitchButton none;
        EXPECT_EQ(none.connected(), std::nullopt);
        EXPECT_EQ(none.color(), QColor::fromRgbF(1, 1, 1, 0.3f));
    }
    app.footswitch_settings = Json{{"label", "FS"}, {"connection", "rtmidi"}, {"address", "FS:0"}};
    {
        HubMenuFootswitchButton configured;
        EXPECT_EQ(configured.connected(), std::optional<bool>(false));
        EXPECT_EQ(configured.color(), QColor::fromRgbF(1, 1, 1, 1));
        configured.set_connected(true);
        EXPECT_EQ(configured.color(), QColor::fromRgbF(1, 0, 0, 1));
    }
    // The settings from the step above still hold a connection, so this shows that a disabled
    // feature outweighs them.
    app.disabled_features = {"footswitch"};
    {
        HubMenuFootswitchButton disabled;
        EXPECT_EQ(disabled.connected(), std::nullopt);
        EXPECT_EQ(disabled.color(), QColor::fromRgbF(1, 1, 1, 0.3f));
    }
}

// A driver with an open device that counts its closings.
struct OpenFootswitch : FootswitchBase {
    // Sets the flag directly, so the driver counts as connected without any device.
    OpenFootswitch() : FootswitchBase("OPEN") { connected = true; }
    bool has_connection() const override { return true; }
    void _close_connection() override { ++closes; }
    int closes = 0;
};

struct ToggleCase {
    const char* name;
    bool configured;  // footswitch settings hold a connection
    bool disabled;    // the device kind has no footswitch
    bool closes;      // a release closes the open driver
};
// gtest calls this to print the parameter in its messages; without it the struct would appear as
// raw bytes.
void PrintTo(const ToggleCase& c, std::ostream* os) { *os << c.name; }

class FootswitchToggle : public test::DbTest, public ::testing::WithParamInterface<ToggleCase> {};

// A release of the button closes an open footswitch; without a configured footswitch, or on a
// device kind without the feature, it is ignored.
TEST_P(FootswitchToggle, ReleaseClosesTheOpenDriverOnlyWhenTheFeatureIsThere) {
    const ToggleCase& c = GetParam();
    start();
    app->device = "linux";
    app->queries_settings = std::make_shared<SettingQueries>();
    if (c.configured) app->footswitch_settings = Json{{"label", "FS"}, {"connection", "rtmidi"}, {"address", "FS:0"}};
    if (c.disabled) app->disabled_features = {"footswitch"};
    // The driver is open in every case, so an ignored release shows as no closing and a flag still
    // set.
    auto driver = std::make_shared<OpenFootswitch>();
    app->footswitch = driver;
    HubMenuFootswitchButton button;
    test::StdoutCapture out;  // the driver says "footswitch disconnected"
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(driver->closes, c.closes ? 1 : 0);
    // OpenFootswitch never clears the flag itself, so a false value here comes from the code that
    // called its closing.
    EXPECT_EQ(driver->connected, !c.closes);
    EXPECT_EQ(app->footswitch, driver);  // never replaced by a new driver here
}

// The last case is configured as well, so only the disabled feature can be the reason that its
// release is ignored.
INSTANTIATE_TEST_SUITE_P(Cases, FootswitchToggle,
                         ::testing::Values(ToggleCase{"configured", true, false, true},
                                           ToggleCase{"not_configured", false, false, false},
                                           ToggleCase{"feature_disabled", true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
