/*
 * Covers the small helpers around the running application: printing, preferences, colours, text
 * and list handling, store links, a flag kept as a file, and the guards that replace global hooks.
 * Several helpers read the current MainApp, so tests either hold one for their whole length or
 * rely on none being alive. Text is observed by capturing the standard streams, and platform calls
 * by a recording platform. Whatever a test replaces for the whole process is put back before it
 * ends.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <filesystem>
#include <optional>

#include "appcode/const.h"
#include "appcode/utils/clock.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/misc.h"
#include "appcode/utils/platform.h"
#include "support/test_support.h"

using namespace rvx;

TEST(DebugPrint, SilentWithoutARunningApplication) {
    // The silence below means something only while no application is alive, so one left over from
    // an earlier test stops this one here.
    ASSERT_EQ(MainApp::get_running_app(), nullptr);
    test::StdoutCapture out;
    debug_print("before", 1);
    EXPECT_EQ(out.text(), "");
}

// Values are joined by single blanks and a boolean is written as True. A call without values still
// ends a line, which is the second line break in the expected text.
TEST(DebugPrint, WritesValuesOnOneLineOnlyInDebugMode) {
    MainApp app;
    test::StdoutCapture out;
    debug_print("off");
    app.debug = true;
    debug_print("text", 1, 2.5, true);
    debug_print();
    app.debug = false;
    debug_print("off again");
    EXPECT_EQ(out.text(), "text 1 2.5 True\n\n");
}

TEST(PrintLines, LinesGoToStandardOutputAndWarningsToStandardErrorInEveryMode) {
    for (bool with_app : {false, true}) {
        // The optional lets one body run first without an application and then with one.
        std::optional<MainApp> app;
        if (with_app) app.emplace();  // not in debug mode
        test::StdoutCapture out;
        test::StderrCapture err;
        print_line("a line");
        print_warning("a warning");
        print_line("");
        EXPECT_EQ(out.text(), "a line\n\n") << with_app;
        EXPECT_EQ(err.text(), "a warning\n") << with_app;
    }
}

// While the click module's audio start mutes standard error for the whole process (as it does on
// the start-up's worker), the program's warnings and Qt's messages still reach it, in their order
// among the other lines; what the libraries write straight to the muted stream does not.
TEST(PrintLines, WarningsAndQtMessagesPassAMutedStandardError) {
    // Passing null hands back the handler that was in force, kept for the restore at the end of
    // the test.
    const QtMessageHandler qt_default = qInstallMessageHandler(nullptr);
    print_qt_messages();
    test::StdoutCapture out;
    test::StderrCapture err;
    print_warning("before");
    {
        // The guard is made while descriptor 2 still leads to the capture, and it outlives the
        // muting, which is undone before this block ends.
        StandardErrorKept kept;
        // Text still buffered in stdio has to leave before the descriptor is swapped, or it would
        // land in the muted stream.
        std::fflush(stderr);
        const int saved = dup(STDERR_FILENO);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDERR_FILENO);  // the module's muting
        close(devnull);
        print_warning("a warning while muted");
        qWarning("Qt while muted");
        print_line("a line");
        std::fputs("library chatter\n", stderr);
        // Flushed while descriptor 2 still points at /dev/null; left in a buffer, the chatter
        // could come out after the unmuting and reach the capture.
        std::fflush(stderr);
        {
            // The end of an inner guard must leave the outer one working, which the warning after
            // this block shows.
            StandardErrorKept nested;
            print_warning("nested");
        }
        print_warning("after the nested one");
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    print_warning("after");
    qInstallMessageHandler(qt_default);
    EXPECT_EQ(err.text(), "before\na warning while muted\nQt while muted\nnested\nafter the nested one\nafter\n");
    EXPECT_EQ(out.text(), "a line\n");
}

class WithApp : public ::testing::Test {
protected:
    MainApp app;
};

// A value in app.preferences is taken first, then the built-in default; a name found in neither
// gives nullopt, not false.
TEST_F(WithApp, PreferenceStoredValueWinsOverDefault) {
    EXPECT_EQ(get_preference("legacy_clicker_engine"), false);
    EXPECT_EQ(get_preference("show_labels_on_icons"), true);
    app.preferences["legacy_clicker_engine"] = true;
    app.preferences["show_labels_on_icons"] = false;
    EXPECT_EQ(get_preference("legacy_clicker_engine"), true);
    EXPECT_EQ(get_preference("show_labels_on_icons"), false);
    EXPECT_EQ(get_preference("no_such_preference"), std::nullopt);
    app.preferences["own_switch"] = true;  // stored without a default
    EXPECT_EQ(get_preference("own_switch"), true);
}

TEST_F(WithApp, FlashingDotColourByBooleanOrKey) {
    // The added 5 keeps the two colours of a pair different even for 0, where the first is black.
    // For 3 the second colour has green 10 * 3 + 5 = 35.
    for (int s = 0; s <= 3; ++s)
        app.color_pallet.dots[s] = {QColor(10 * s, 0, 0), QColor(0, 10 * s + 5, 0)};
    // A plain literal converts to bool more readily than to std::string, and "dark" would then
    // count as true, the light colour. The equality shows that it is taken as a key.
    EXPECT_EQ(get_flashing_dot_color(2, false), get_flashing_dot_color(2, "dark"));
    EXPECT_EQ(get_flashing_dot_color(2, false), QColor(20, 0, 0));
    EXPECT_EQ(get_flashing_dot_color(3, true), QColor(0, 35, 0));
    EXPECT_EQ(get_flashing_dot_color(3, std::string("light")), QColor(0, 35, 0));
    EXPECT_THROW(get_flashing_dot_color(4, true), std::out_of_range);
    EXPECT_THROW(get_flashing_dot_color(1, "lit"), std::out_of_range);
}

TEST(SwapListElements, SwapsInPlaceAndLeavesTheListOnBadPositions) {
    std::vector<int> list = {1, 2, 3, 4};
    EXPECT_EQ(&swap_list_elements(list, 0, 3), &list);
    EXPECT_EQ(list, (std::vector<int>{4, 2, 3, 1}));
    swap_list_elements(list, 2, 2);
    EXPECT_EQ(list, (std::vector<int>{4, 2, 3, 1}));
    // Both positions are checked before anything moves, whichever of them is out of range. In a
    // list of four, position 4 is already one too far.
    EXPECT_THROW(swap_list_elements(list, 1, 4), std::out_of_range);
    EXPECT_THROW(swap_list_elements(list, 9, 0), std::out_of_range);
    EXPECT_EQ(list, (std::vector<int>{4, 2, 3, 1}));
}

TEST(TruncateText, CutsAfterLengthCharacters) {
    const QString sixty(60, 'a');
    struct Case { QString text; int length; QString expected; };
    // A length of 0 stands for the standard 60: sixty characters pass whole, sixty-one are cut.
    // The dots come on top of the length, so "abcdef" at 3 becomes six characters long.
    const std::vector<Case> cases = {
        {sixty, 0, sixty},
        {sixty + "b", 0, sixty + "..."},
        {"abcdef", 3, "abc..."},
        {"abc", 3, "abc"},
        {"", 0, ""},
        // Characters, not UTF-16 units: a clef outside the basic plane is one character.
        {QString::fromUcs4(U"\U0001D11E\U0001D11Ex"), 2, QString::fromUcs4(U"\U0001D11E\U0001D11E...")},
        {QString::fromUtf8("żółw"), 3, QString::fromUtf8("żół...")},
    };
    for (const Case& c : cases) EXPECT_EQ(truncate_text(c.text, c.length), c.expected) << c.text.toStdString();
    // Without a length the same 60 applies, so 61 characters become 60 and three dots.
    EXPECT_EQ(truncate_text(sixty + "b").size(), 63);
}

TEST_F(WithApp, PlatformIconByDevice) {
    const std::vector<std::pair<std::string, char32_t>> cases = {
        {"linux", U'\uF17C'}, {"android", U'\uF17B'}, {"ios", U'\uF179'}, {"windows", U'\uF17A'},
        {"raspberry", U'\u0F01'}, {"macos", U'x'}, {"", U'x'}};
    // A device without a glyph of its own, here macos and the empty name, gets a plain x.
    for (const auto& [device, glyph] : cases) {
        app.device = device;
        EXPECT_EQ(get_platform_icon(), QString::fromUcs4(&glyph, 1)) << device;
    }
}

TEST(StoreLinks, OpenThroughThePlatformAndPrintAlways) {
    // No application exists in this test, so the two lines do not depend on debug mode.
    ScopedRecordingPlatform platform;
    test::StdoutCapture out;
    open_play_store();
    open_appstore();
    EXPECT_EQ(out.text(), "open ANDROID store\nopen IOS store\n");
    ASSERT_EQ(platform.opened_urls.size(), 2u);
    EXPECT_EQ(platform.opened_urls[0], "https://play.google.com/store/apps/details?id=app.rytmovex");
    EXPECT_TRUE(platform.opened_urls[1].startsWith("https://apps.apple.com/app/id"));
}

// Guards nest: each puts back what it replaced, the clock and platform guards the outer guard's
// instance, an application hook's guard the outer presenter (and nothing once the application is gone).
TEST(HookGuards, NestedGuardsPutBackWhatTheyReplaced) {
    // The instances in force before any guard, kept to compare by address once all guards are
    // gone.
    Clock* const qt_clock = &Clock::instance();
    Platform* const desktop = &Platform::instance();
    {
        ScopedManualClock outer_clock;
        ScopedRecordingPlatform outer_platform;
        {
            ScopedManualClock inner_clock;
            ScopedRecordingPlatform inner_platform;
            EXPECT_EQ(&Clock::instance(), &inner_clock);
            EXPECT_EQ(&Platform::instance(), &inner_platform);
        }
        EXPECT_EQ(&Clock::instance(), &outer_clock);
        EXPECT_EQ(&Platform::instance(), &outer_platform);
    }
    EXPECT_EQ(&Clock::instance(), qt_clock);
    EXPECT_EQ(&Platform::instance(), desktop);

    std::vector<std::string> shown;
    const auto presenter = [&shown](const char* name) {
        return [&shown, name](const QString&, const QString&) { shown.push_back(name); };
    };
    auto app = std::make_unique<MainApp>();
    // Held in an optional so that the test can end this guard by hand, after the application it
    // was made for.
    std::optional<ScopedErrorPresenter> outer(std::in_place, *app, presenter("outer"));
    // Pending events are run before returning, so a presenter reached through the event loop has
    // also been called when the names are compared.
    const auto show = [&app] {
        app->show_error("x");
        test::process_events();
    };
    {
        const ScopedErrorPresenter inner(*app, presenter("inner"));
        show();
    }
    show();
    EXPECT_EQ(shown, (std::vector<std::string>{"inner", "outer"}));
    app.reset();
    outer.reset();  // its application went first: nothing to put back
}

TEST(KeeperHandler, FlagIsTheFileExistence) {
    QTemporaryDir dir;
    const std::string flag = dir.filePath("keep").toStdString();
    // Only "get" answers with a value; the other actions give nullopt.
    EXPECT_EQ(keeper_handler(flag, "get"), false);
    EXPECT_EQ(keeper_handler(flag, "set", true), std::nullopt);
    EXPECT_EQ(keeper_handler(flag, "set", true), std::nullopt);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep"});
    EXPECT_EQ(keeper_handler(flag, "get"), true);
    // An unknown action is ignored: the state passed with it is false, yet the flag stays.
    EXPECT_EQ(keeper_handler(flag, "toggle", false), std::nullopt);
    EXPECT_EQ(keeper_handler(flag, "get"), true);
    keeper_handler(flag, "set");  // no state: off
    EXPECT_EQ(keeper_handler(flag, "get"), false);
    // Clearing a flag that is already off is no error, whereas setting one in a folder that does
    // not exist throws, as the file cannot be made.
    EXPECT_NO_THROW(keeper_handler(flag, "set", false));
    EXPECT_THROW(keeper_handler(dir.filePath("missing/keep").toStdString(), "set", true),
                 std::filesystem::filesystem_error);
}
