/*
 * Follows start-up from the decision to the first painted frame. decide_startup turns environment
 * values, host name and system name into a plain decision, which a table of cases checks without
 * touching the machine; apply_window_setup then carries its window part out on a real widget.
 * Further tests switch the log level and watch the database logger, run the built program as a
 * child process, and time the first-frame callback. Log rules, the message handler, the cursor and
 * environment variables belong to the whole process, so the tests that change them also reset
 * them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include "appcode/models.h"
#include "appcode/utils/log.h"
#include "appcode/utils/startup.h"
#include "support/test_support.h"

using namespace rvx;

namespace {

using Env = StartupEnvironment;
// Marks a variable that is not set, which differs from one set to an empty text: an empty third
// value in Env still means android.
const std::optional<std::string> none;

// One row of the decision table: the first members are the input, device and debug the expected
// outcome. The name becomes part of the test's name.
struct DeviceCase {
    const char* name;
    Env env;
    std::string host;
    std::string os;
    std::string device;
    bool debug = false;
};

// The rows fix an order of precedence. A third value that is present, even empty, gives android,
// ahead of ios and of a kiosk host. A host name starting with lower-case "rytmovex" gives
// raspberry, whether the system is Linux, Darwin or Windows. Otherwise the system name decides in
// any case of letters but not by prefix, so "DARWIN" is macos while "Darwinx" falls to linux like
// other unknown names. Debug needs exactly "1", without blanks.
std::vector<DeviceCase> device_cases() {
    return {
        {"PlainLinux", {}, "backstage", "Linux", "linux"},
        {"KernelTypeLinux", {}, "backstage", "linux", "linux"},
        {"Darwin", {}, "mac", "Darwin", "macos"},
        {"DarwinAnyCase", {}, "mac", "DARWIN", "macos"},
        {"Windows", {}, "pc", "Windows", "windows"},
        {"WinNtKernel", {}, "pc", "winnt", "windows"},
        {"WindowsCapitals", {}, "pc", "WINDOWS", "windows"},
        {"FreeBsdIsLinux", {}, "box", "FreeBSD", "linux"},
        {"DarwinPrefixIsNotDarwin", {}, "mac", "Darwinx", "linux"},
        {"KioskOnLinux", {}, "rytmovex", "Linux", "raspberry"},
        {"KioskHostPrefix", {}, "rytmovex-stage-2", "Linux", "raspberry"},
        {"KioskWinsOverMac", {}, "rytmovex01", "Darwin", "raspberry"},
        {"KioskWinsOverWindows", {}, "rytmovex01", "Windows", "raspberry"},
        {"CapitalHostIsNotKiosk", {}, "Rytmovex01", "Linux", "linux"},
        {"WordInsideHostIsNotKiosk", {}, "my-rytmovex", "Linux", "linux"},
        {"Ios", {none, "ios", none}, "phone", "Darwin", "ios"},
        {"IosInCapitalsIsDesktop", {none, "IOS", none}, "phone", "Darwin", "macos"},
        {"Android", {none, none, ""}, "rytmovex", "Linux", "android"},
        {"AndroidWinsOverIos", {none, "ios", "org.kivy.android.PythonActivity"}, "phone", "Linux", "android"},
        {"DebugOn", {"1", none, none}, "backstage", "Linux", "linux", true},
        {"DebugTrueIsOff", {"true", none, none}, "backstage", "Linux", "linux", false},
        {"DebugLeadingBlankIsOff", {" 1", none, none}, "backstage", "Linux", "linux", false},
        {"DebugTrailingBlankIsOff", {"1 ", none, none}, "backstage", "Linux", "linux", false},
        {"DebugZeroOneIsOff", {"01", none, none}, "backstage", "Linux", "linux", false},
        {"DebugEmptyIsOff", {"", none, none}, "backstage", "Linux", "linux", false},
        {"DebugOnAndroid", {"1", none, ""}, "phone", "Linux", "android", true},
    };
}

class DeviceDecision : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceDecision, FollowsTheTable) {
    const DeviceCase& c = GetParam();
    const StartupDecision d = decide_startup(c.env, c.host, c.os);
    EXPECT_EQ(d.device, c.device);
    EXPECT_EQ(d.debug, c.debug);
    EXPECT_EQ(d.debug_log_level, c.debug);

    const bool mobile = c.device == "android" || c.device == "ios";
    EXPECT_EQ(d.change_working_folder, !mobile);
    EXPECT_EQ(d.window.managed_by_platform, mobile);
    // Checked in both directions: the variable is present on android and absent for every other
    // device.
    EXPECT_EQ(d.set_environment.count("AAUDIO_LOG_LEVEL") == 1, c.device == "android");
    if (c.device == "android") {
        EXPECT_EQ(d.set_environment.at("AAUDIO_LOG_LEVEL"), "0");
    }
    // Overwrites any earlier value when debug is off; untouched in debug mode.
    if (c.debug) {
        EXPECT_EQ(d.set_environment.count("PYGAME_HIDE_SUPPORT_PROMPT"), 0u);
    } else {
        EXPECT_EQ(d.set_environment.at("PYGAME_HIDE_SUPPORT_PROMPT"), "hide");
    }

    if (!mobile) {  // the kiosk's window, or every other desktop's
        struct Window {
            std::pair<int, int> size, minimum;
            bool full_screen_without_cursor;
            std::string keyboard_mode;
        };
        // Full screen and the hidden cursor go together, so one flag stands for both. The kiosk's
        // minimum of 0 by 0 means no minimum.
        const Window expected = c.device == "raspberry" ? Window{{480, 320}, {0, 0}, true, "systemandmulti"}
                                                        : Window{{800, 360}, {800, 360}, false, ""};
        EXPECT_EQ(std::make_pair(d.window.width, d.window.height), expected.size);
        EXPECT_EQ(std::make_pair(d.window.minimum_width, d.window.minimum_height), expected.minimum);
        EXPECT_EQ(d.window.fullscreen, expected.full_screen_without_cursor);
        EXPECT_EQ(d.window.hide_cursor, expected.full_screen_without_cursor);
        EXPECT_EQ(d.keyboard_mode, expected.keyboard_mode);
    }
}

// Test names may hold only letters, digits and underscores and must not repeat, which binds the
// names in the table too.
INSTANTIATE_TEST_SUITE_P(Environments, DeviceDecision, ::testing::ValuesIn(device_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StartupWindow, DesktopWindowCannotShrinkBelowItsStartingSize) {
    QWidget window;
    apply_window_setup(window, decide_startup({}, "backstage", "Linux").window);
    window.show();
    EXPECT_EQ(window.size(), QSize(800, 360));
    // Both sides are below the minimum, so the size stays. In the next request only the height is,
    // so 900 by 300 becomes 900 by 360.
    window.resize(400, 200);
    EXPECT_EQ(window.size(), QSize(800, 360));
    window.resize(900, 300);
    EXPECT_EQ(window.size(), QSize(900, 360));
    EXPECT_FALSE(window.isFullScreen());
}

TEST(StartupWindow, KioskIsFullScreenWithoutCursorOrMinimum) {
    QWidget window;
    apply_window_setup(window, decide_startup({}, "rytmovex", "Linux").window);
    window.show();
    EXPECT_TRUE(window.windowState() & Qt::WindowFullScreen);
    EXPECT_EQ(window.minimumSize(), QSize(0, 0));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    // Override cursors form a stack shared by the whole application; the blank one has to come off
    // or later tests would run with it.
    QGuiApplication::restoreOverrideCursor();
}

TEST(StartupLogLevel, DebugModePassesDebugOtherwiseWarningsOnly) {
    // Debug comes round a second time to show that the level can be raised again after it was
    // lowered.
    for (bool debug : {true, false, true}) {
        set_requested_log_level(debug);
        EXPECT_EQ(lc_db().isDebugEnabled(), debug);
        EXPECT_EQ(lc_db().isInfoEnabled(), debug);
        EXPECT_TRUE(lc_db().isWarningEnabled());
        EXPECT_TRUE(lc_db().isCriticalEnabled());
    }
    // The last round left debug on, so the check below can hold only because empty rules drop what
    // was requested.
    QLoggingCategory::setFilterRules({});
    EXPECT_FALSE(lc_db().isDebugEnabled());  // warnings only until start-up asks for more
}

namespace {
// A Qt message handler is a plain function and cannot capture, so the messages are collected
// outside the test.
std::vector<QString> g_db_messages;
void record_db_message(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (qstrcmp(context.category, "rytmovex.db") == 0) g_db_messages.push_back(message);
}
}  // namespace

// The database logger follows the level: in debug mode each statement is logged as it runs, with
// its placeholders but never its bound values; otherwise nothing.
TEST(StartupLogLevel, DatabaseLoggerTracesStatementsOnlyInDebugMode) {
    const QString statement = "SELECT ? AS token";
    for (bool debug : {true, false}) {
        set_requested_log_level(debug);
        QTemporaryDir dir;
        initialize_connection_to_db(dir.path());  // opened with the level in force
        // Opening the database may log statements of its own; only the one below is to be counted.
        g_db_messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(record_db_message);
        const auto rows = execute_sql(statement, {QString("s3cret-token")});
        // Put back before the first assertion, since a failing ASSERT leaves the test at once and
        // would keep the recorder installed.
        qInstallMessageHandler(previous);
        ASSERT_EQ(rows.size(), 1u);
        if (debug) {
            ASSERT_EQ(g_db_messages.size(), 1u);  // the placeholder as the driver wrote it (? or :0)
            EXPECT_TRUE(g_db_messages[0].startsWith("SELECT ")) << g_db_messages[0].toStdString();
            EXPECT_TRUE(g_db_messages[0].endsWith(" AS token")) << g_db_messages[0].toStdString();
        } else {
            EXPECT_TRUE(g_db_messages.empty());
        }
        for (const QString& m : g_db_messages) EXPECT_FALSE(m.contains("s3cret")) << m.toStdString();
    }
    QLoggingCategory::setFilterRules({});
}

// The real program, started from another folder: it moves into its own folder and prints the
// banner only for RYTMODEBUG exactly "1".
class ProgramStart : public ::testing::TestWithParam<std::pair<const char*, bool>> {};

TEST_P(ProgramStart, BannerAndWorkingFolder) {
    const auto [rytmodebug, banner] = GetParam();
    QTemporaryDir elsewhere;
    QProcess program;
    // The child gets the full environment of the test with two changes: no display is needed, and
    // the debug switch has the case's value.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("RYTMODEBUG", rytmodebug);
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(elsewhere.path());
    program.start(test::build_dir() + "/rytmovex");
    ASSERT_TRUE(program.waitForStarted());

    // On Linux this link leads to the folder the process is in at the moment. Both sides are made
    // canonical, so symbolic links in the build path do not matter.
    const QString cwd_link = QString("/proc/%1/cwd").arg(program.processId());
    const QString expected = QFileInfo(test::build_dir()).canonicalFilePath();
    EXPECT_TRUE(test::wait_until([&] { return QFileInfo(cwd_link).canonicalFilePath() == expected; }))
        << QFileInfo(cwd_link).canonicalFilePath().toStdString();
    // The banner comes after the change of folder and before the event loop, where the program
    // first sleeps waiting for events.
    const QString status_path = QString("/proc/%1/status").arg(program.processId());
    // S is the kernel's mark for a process in interruptible sleep. Without a banner there is no
    // output to wait for, so this sleep tells that the point where it would be printed has passed.
    auto idle_in_event_loop = [&] {
        QFile status(status_path);
        return status.open(QIODevice::ReadOnly) && status.readAll().contains("State:\tS");
    };
    QByteArray out;
    // The banner is five lines long, hence five line breaks. The result is not checked: after a
    // timeout the comparisons below decide on what has arrived.
    test::wait_until([&] {
        out += program.readAllStandardOutput();
        return banner ? out.count('\n') >= 5 : idle_in_event_loop();
    }, 5000);
    program.kill();
    program.waitForFinished();
    // Collects what was written between the last poll and the end of the process.
    out += program.readAllStandardOutput();
    const QByteArray bangs(31, '!');
    const QByteArray expected_banner = bangs + "\n" + bangs + "\nDEBUG MODE ON \n" + bangs + "\n" + bangs + "\n";
    // Only the start is compared, as the program may print more after its banner.
    if (banner) EXPECT_TRUE(out.startsWith(expected_banner)) << out.toStdString();
    else EXPECT_FALSE(out.contains("DEBUG MODE ON")) << out.toStdString();
}

// No name generator is given, as a value such as " 1" could not be part of a test name; the tests
// are numbered instead.
INSTANTIATE_TEST_SUITE_P(Debug, ProgramStart,
                         ::testing::Values(std::make_pair("1", true), std::make_pair("true", false),
                                           std::make_pair("01", false), std::make_pair(" 1", false)));

}  // namespace

// The first-frame moment is taken once the whole frame is drawn: the window and every widget in it
// have painted, not only the first widget that received its paint event.
TEST(StartupFirstFrame, ComesAfterTheWholeFrameIsPainted) {
    struct Painted : QWidget {
        using QWidget::QWidget;
        // Counted for each widget separately, so the window's paint cannot pass for the child's.
        int paints = 0;
        void paintEvent(QPaintEvent*) override { ++paints; }
    };
    QTemporaryDir dir;
    const QString stamp = dir.filePath("first_frame");
    // Set before the callback is registered and the window shown, and removed afterwards so that
    // later windows in this process leave no stamp.
    qputenv("RVX_FIRST_FRAME_STAMP", stamp.toLocal8Bit());
    Painted window;
    // The window owns this child and deletes it when it goes out of scope.
    auto* child = new Painted(&window);
    child->setGeometry(10, 10, 50, 50);
    window.resize(200, 100);
    // -1 means that the callback has not run. It copies the counts at its own moment: read later,
    // they could include paints that came after it and hide a callback that ran too early.
    int window_paints = -1, child_paints = -1;
    after_first_frame(&window, [&] {
        window_paints = window.paints;
        child_paints = child->paints;
    });
    window.show();
    ASSERT_TRUE(test::wait_until([&] { return window_paints >= 0; }));
    qunsetenv("RVX_FIRST_FRAME_STAMP");
    EXPECT_GE(window_paints, 1);
    EXPECT_GE(child_paints, 1) << "the child's paint is part of the first frame";
    EXPECT_TRUE(QFile::exists(stamp)) << "the stamp is written before the callback runs";
}
