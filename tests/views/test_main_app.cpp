/*
 * Drives whole applications from start to exit: database creation and repair, the order of the
 * start-up stages, error and account boxes, the screen lock, the translation fallback, the
 * footswitch connection and the features switched off by device. Tests on the AppTest fixture call
 * build() for a shell with a fresh user folder and a visible root window, then press widgets or
 * run single start-up stages again on the running application. TearDown() cleans up, deletes the
 * root and then destroys the application. The restart test does that by hand, because its second
 * application must open the first one's folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <thread>

#include "appcode/main_app_init.h"
#include "appcode/queries/setting.h"
#include "appcode/queries/song.h"
#include "appcode/utils/clickers/modules.h"
#include "appcode/utils/footswitch/base.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/tab_protocol.h"
#include "appcode/views/hub.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/hub_menu_button.h"
#include "appcode/widgets/prompt_box.h"
#include "appcode/widgets/screen_lock.h"
#include "support/test_support.h"

using namespace rvx;

namespace {

// A fresh per-user folder for each application built here.
QString fresh_dir(const char* tag) {
    // The counter is shared by all calls in the process, so a repeated tag still gives a new
    // folder: "u" yields app-u-1, then app-u-2. The database of one test is therefore not found by
    // the next.
    static int n = 0;
    const QString dir = test::sandbox_dir() + QString("/app-%1-%2").arg(tag).arg(++n);
    QDir().mkpath(dir);
    return dir;
}

// Splits at newlines and keeps empty lines, but a final newline adds no empty entry: "a\n\nb\n"
// gives "a", "" and "b". Empty text gives an empty list.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline runs to the end of the text; start then lands one past the
        // end, which ends the loop.
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Gives the index of the first line that starts with the prefix, or npos. Searching backwards from
// position 0 can match only at the very start of a line.
size_t index_of_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(prefix, 0) == 0) return i;
    return std::string::npos;
}

class AppTest : public ::testing::Test {
protected:
    // The debug flag, device and user folder are set before app->build() because the stages it
    // runs read them; the database, for one, is created in that folder. The fixed window size
    // gives the overlays a known root rectangle to cover.
    void build(bool debug = false) {
        app = std::make_unique<MainApp>();
        install_application_shell(*app);
        app->debug = debug;
        app->device = "linux";
        app->user_data_dir = fresh_dir("u");
        root = app->build();
        root->resize(800, 360);
        root->show();
    }
    // Also runs when a test stopped early or took its application down itself, so both pointers
    // may be null here.
    void TearDown() override {
        if (app) app->cleanups_on_exit();
        delete root;
        app.reset();
    }
    // Declared before the application so that it is destroyed after it: members go in reverse
    // order.
    ScopedModuleFolder modules{test::build_dir()};  // the native click library
    std::unique_ptr<MainApp> app;
    // Owned by the fixture and deleted in TearDown(); a test that deletes it earlier must set it
    // to null, or it would be deleted twice.
    QWidget* root = nullptr;
};

TEST_F(AppTest, FirstStartBuildsTheDatabaseAndShowsTheHubWithTheMetronomeTab) {
    // The capture must start before build(), since the stage lines are printed while the
    // application is being built.
    test::StdoutCapture out;
    build(true);
    EXPECT_TRUE(QFileInfo::exists(app->user_data_dir + "/rytmovex.db"));
    auto lines = lines_of(out.text());
    // Stages in their fixed order, as their debug lines show.
    const size_t db = index_of_prefix(lines, "database_location");
    const size_t fs = index_of_prefix(lines, "FOOTSWITCH SETTINGS");
    const size_t clk = index_of_prefix(lines, "initializing clickers");
    const size_t dirs = index_of_prefix(lines, "user_dir");
    // Each line must be found before the order is compared: npos is the largest size_t, so a
    // missing "user_dir" line would still count as later than the clickers.
    ASSERT_NE(db, std::string::npos);
    ASSERT_NE(fs, std::string::npos);
    ASSERT_NE(clk, std::string::npos);
    ASSERT_NE(dirs, std::string::npos);
    EXPECT_LT(db, fs);
    EXPECT_LT(fs, clk);
    EXPECT_LT(clk, dirs);
    EXPECT_EQ(app->settings.value("lang", ""), "EN");
    EXPECT_EQ(app->disabled_features, std::vector<std::string>{"rate_app"});
    ASSERT_NE(app->current_tab(), nullptr);
    EXPECT_NE(dynamic_cast<TabPlayable*>(app->current_tab()), nullptr);
    EXPECT_FALSE(app->temp_dir.isEmpty());
    EXPECT_TRUE(QFileInfo(app->temp_dir).isDir());
}

TEST_F(AppTest, CleanUpRemovesTheTemporaryFolder) {
    build();
    const QString temp = app->temp_dir;
    ASSERT_TRUE(QFileInfo(temp).isDir());
    // TearDown() calls the clean-up again, so it has to bear being run twice.
    app->cleanups_on_exit();
    EXPECT_FALSE(QFileInfo::exists(temp));
}

TEST_F(AppTest, ShowErrorFromAnotherThreadAddsABoxOnTheMainThread) {
    build();
    auto boxes = [this] { return root->findChildren<ErrorsBoxMainScreen*>(); };
    std::thread t([&] { app->show_error("Cannot connect footswitch"); });
    // Joining blocks this thread without running its event loop, so a queued box cannot appear
    // before the next check.
    t.join();
    EXPECT_TRUE(boxes().isEmpty());  // queued, not made on the caller's thread
    ASSERT_TRUE(test::wait_until([&] { return !boxes().isEmpty(); }));
    ASSERT_EQ(boxes().size(), 1);
    ErrorsBoxMainScreen* box = boxes().front();
    EXPECT_EQ(box->thread(), QThread::currentThread());
    EXPECT_TRUE(box->is_open());
    EXPECT_EQ(box->geometry(), root->rect());
    EXPECT_EQ(box->text(), "Errors");
    EXPECT_EQ(box->message(), " - Cannot connect footswitch\n");
}

TEST_F(AppTest, TheAccountPromptsOpenOverTheRootWindow) {
    build();
    app->show_not_logged_in();  // nobody is logged in after a first start
    auto* box = root->findChild<NotLoggedInBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->is_open());
    EXPECT_EQ(box->geometry(), root->rect());
    box->open_login_popup();  // no login popup yet: only the box goes
    EXPECT_TRUE(box->is_dismissed());

    auto* popup = qobject_cast<WaitForResponsePopup*>(app->open_waiting_popup(nullptr));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->parentWidget(), root);
    EXPECT_TRUE(popup->is_open());
    popup->close_at_once();
}

TEST_F(AppTest, LockRoundTripThroughTheHiddenButtonAndEscapeKeepsTheLock) {
    build();
    QWidget* tab = app->current_tab();
    ASSERT_NE(dynamic_cast<TabLockable*>(tab), nullptr);
    auto* padlock = tab->findChild<SymbolLabelToggleButton*>("button_metronome_lock");
    ASSERT_NE(padlock, nullptr);
    const QColor white = QColor::fromRgbF(1, 1, 1, 1), red = QColor::fromRgbF(1, 0, 0, 1);
    QTest::mouseClick(padlock, Qt::LeftButton);
    ASSERT_TRUE(app->screen_locked());
    EXPECT_TRUE(tab->property("locked").toBool());
    EXPECT_EQ(padlock->color(), red);
    // The guarded pointer turns null if the overlay is deleted, which is why the check after
    // unlocking accepts either a null or a closed one.
    QPointer<ScreenLock> lock = qobject_cast<ScreenLock*>(app->pop.data());
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(lock->is_open());
    EXPECT_EQ(lock->geometry(), root->rect());
    QTest::keyClick(lock, Qt::Key_Escape);
    EXPECT_TRUE(lock->is_open());
    EXPECT_TRUE(app->screen_locked());
    // The press alone unlocks. No release is sent, as the button may be gone with its overlay by
    // then.
    QTest::mousePress(lock->unlock_button(), Qt::LeftButton);
    EXPECT_FALSE(app->screen_locked());
    EXPECT_TRUE(!lock || !lock->is_open());
    EXPECT_TRUE(app->lock_caller.isNull());
    EXPECT_FALSE(tab->property("locked").toBool());
    EXPECT_EQ(padlock->color(), white);
}

TEST_F(AppTest, StartupTranslationFallsBackToEnglishForAnUnknownCode) {
    build();
    // Starting the capture after build() keeps the output of the normal start out of the search.
    test::StdoutCapture out;
    app->_init_translations("pl");
    EXPECT_NE(out.text().find("unsupported language... fallback to EN"), std::string::npos);
    EXPECT_EQ(app->settings.value("lang", ""), "EN");
}

TEST_F(AppTest, StartAgainstAnOldDatabaseAddsTheMissingColumnAndKeepsTheRows) {
    build();
    const QString dir = app->user_data_dir;
    // Division 8 differs from the 4 expected after the repair, so a column that had kept its old
    // value would be noticed.
    Json song = {{"name", "Old song"}, {"tempo_normal", 90}, {"tempo_concert", 92}, {"count_to", 3},
                 {"division", 8}, {"click_order", Json::array({2, 1, 1})}};
    SongQueries().create_song(song);
    app->cleanups_on_exit();
    delete root;
    // If an assertion below fails before the second build, TearDown() finds null pointers and does
    // nothing.
    root = nullptr;
    app.reset();
    {
        // A database of an older release: the song table without its division column.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "old-db");
        db.setDatabaseName(dir + "/rytmovex.db");
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("ALTER TABLE \"song\" DROP COLUMN \"division\"")) << q.lastError().text().toStdString();
        db.close();
    }
    // Qt wants a connection removed only once no database or query object uses it, hence the inner
    // block that ends first.
    QSqlDatabase::removeDatabase("old-db");
    std::string printed;
    {
        test::StdoutCapture out;
        // The steps of build() are repeated here because build() would choose a new, empty folder
        // instead of the one with the altered database.
        app = std::make_unique<MainApp>();
        install_application_shell(*app);
        app->debug = true;
        app->device = "linux";
        app->user_data_dir = dir;
        root = app->build();
        printed = out.text();
    }
    EXPECT_NE(printed.find("Missing columns, need to make migration:"), std::string::npos) << printed;
    const auto songs = SongQueries().get_all_songs();
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0]["name"], "Old song");
    EXPECT_EQ(songs[0]["tempo_normal"], 90);
    EXPECT_EQ(songs[0]["division"], 4);  // repaired at start-up
}

// The start-up auto-connect makes one silent attempt 2 s after the footswitch stage, then stops.
TEST_F(AppTest, AutoConnectMakesOneSilentAttemptAndCancelsItsTimer) {
    build();
    // The settings are stored first, then loaded by the preferences stage, so that the footswitch
    // stage below finds the auto-connect switched on.
    app->queries_settings->update_settings(
        Json{{"footswitch_settings", Json{{"label", "FS-1"}, {"connection", "MIDI"}, {"address", "FS-1:0"}}},
             {"preferences", Json{{"connect_footswitch_on_start", true}}}});
    app->_init_preferences();
    int errors = 0;
    const ScopedErrorPresenter presenter(*app, [&](const QString&, const QString&) { ++errors; });
    // The manual clock must be in place before the footswitch stage starts its timer; from then on
    // time moves only through advance().
    ScopedManualClock clock;
    app->_init_footswitch();
    ASSERT_TRUE(app->autostart_footswitch_event.is_active());
    const auto first = app->footswitch;
    // At 1.9 s the 2 s delay has not passed; the further 0.1 s completes it exactly.
    clock.advance(1.9);
    EXPECT_EQ(app->footswitch, first);
    clock.advance(0.1);  // the first tick replaces the driver and starts it silently
    EXPECT_NE(app->footswitch, first);
    EXPECT_FALSE(app->autostart_footswitch_event.is_active());
    clock.advance(0.5);  // the driver's wait before it opens; no such device here
    test::process_events();
    EXPECT_FALSE(app->footswitch->connected);
    EXPECT_EQ(errors, 0);
    auto* button = dynamic_cast<FootswitchIndicator*>(app->footswitch_button.data());
    ASSERT_NE(button, nullptr);
    // The value must be a definite false, which differs from an optional that holds nothing.
    EXPECT_EQ(button->connected(), std::optional<bool>(false));
    const auto second = app->footswitch;
    clock.advance(10.0);
    EXPECT_EQ(app->footswitch, second);  // no further attempt

    // A connect request from the hub button is not silent.
    static_cast<HubMenuFootswitchButton*>(app->footswitch_button.data())->toggle_connection();
    // The count was still 0 after the silent attempt, so the single error awaited next comes from
    // this request.
    clock.advance(0.5);
    ASSERT_TRUE(test::wait_until([&] { return errors == 1; }));
}

TEST_F(AppTest, ChoosingNoFootswitchClosesTheOpenDriverOnly) {
    build();
    // An empty settings object stands for no footswitch chosen.
    app->footswitch_settings = Json::object();
    app->footswitch->connected = true;  // as if a device were open
    test::StdoutCapture out;
    app->_reconnect_footswitch();
    EXPECT_FALSE(app->footswitch->connected);
    EXPECT_NE(out.text().find("no footswitch connected"), std::string::npos);
}

// The hub button's disconnect reads the stored footswitch settings again and closes the driver.
TEST_F(AppTest, DisconnectFromTheHubButtonReadsTheStoredFootswitchAgainAndClosesTheDriver) {
    build();
    const Json stored{{"label", "FS-1"}, {"connection", "MIDI"}, {"address", "FS-1:0"}};
    // Only the stored copy is changed here; the application's own footswitch_settings can equal it
    // later only if the disconnect reads it again.
    ASSERT_TRUE(app->queries_settings->update_settings(Json{{"footswitch_settings", stored}}));
    app->footswitch->connected = true;  // as if a device were open
    auto* button = static_cast<HubMenuFootswitchButton*>(app->footswitch_button.data());
    // The button must show a connection first, so that the toggle takes the disconnect path.
    button->set_connected(true);
    button->toggle_connection();
    EXPECT_EQ(app->footswitch_settings, stored);
    EXPECT_FALSE(app->footswitch->connected);
}

TEST(DisabledFeatures, ByDeviceKind) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> table = {
        {"android", {}},
        {"ios", {"footswitch", "donations", "register"}},
        {"raspberry", {"rate_app"}},
        {"linux", {"rate_app"}},
        {"macos", {"rate_app"}},
        {"windows", {"rate_app"}},
    };
    // One application serves every row, so the stage has to replace the list, not add to it: after
    // the three entries for "ios", "raspberry" must leave just "rate_app". The comparison also
    // fixes the order of the entries.
    MainApp app;
    for (const auto& [device, expected] : table) {
        app.device = device;
        app._init_disabled_features();
        EXPECT_EQ(app.disabled_features, expected) << device;
    }
}

}  // namespace
