#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <thread>

#include "appcode/utils/clickers/modules.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/tab_protocol.h"
#include "appcode/views/hub.h"
#include "appcode/widgets/hub_menu_button.h"
#include "appcode/widgets/screen_lock.h"
#include "support/test_support.h"

using namespace rvx;

namespace {

// A fresh per-user folder for each application built here.
QString fresh_dir(const char* tag) {
    static int n = 0;
    const QString dir = test::sandbox_dir() + QString("/app-%1-%2").arg(tag).arg(++n);
    QDir().mkpath(dir);
    return dir;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

size_t index_of_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(prefix, 0) == 0) return i;
    return std::string::npos;
}

class AppTest : public ::testing::Test {
protected:
    void build(bool debug = false) {
        ClickerModules::set_search_dir(test::build_dir());  // the native click library
        app = std::make_unique<MainApp>();
        app->debug = debug;
        app->device = "linux";
        app->user_data_dir = fresh_dir("u");
        root = app->build();
        root->resize(800, 360);
        root->show();
    }
    void TearDown() override {
        if (app) app->cleanups_on_exit();
        delete root;
        app.reset();
    }
    std::unique_ptr<MainApp> app;
    QWidget* root = nullptr;
};

TEST_F(AppTest, FirstStartBuildsTheDatabaseAndShowsTheHubWithTheMetronomeTab) {
    test::StdoutCapture out;
    build(true);
    EXPECT_TRUE(QFileInfo::exists(app->user_data_dir + "/rytmovex.db"));
    auto lines = lines_of(out.text());
    // Stages in their fixed order, as their debug lines show.
    const size_t db = index_of_prefix(lines, "database_location");
    const size_t fs = index_of_prefix(lines, "FOOTSWITCH SETTINGS");
    const size_t clk = index_of_prefix(lines, "initializing clickers");
    const size_t dirs = index_of_prefix(lines, "user_dir");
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
    app->cleanups_on_exit();
    EXPECT_FALSE(QFileInfo::exists(temp));
}

TEST_F(AppTest, ShowErrorFromAnotherThreadAddsABoxOnTheMainThread) {
    build();
    QString shown_title, shown_message;
    std::thread::id presenter_thread;
    app->error_presenter = [&](const QString& title, const QString& message) {
        shown_title = title;
        shown_message = message;
        presenter_thread = std::this_thread::get_id();
    };
    std::thread t([&] { app->show_error("Cannot connect footswitch"); });
    t.join();
    EXPECT_TRUE(shown_message.isEmpty());  // queued, not run on the caller's thread
    ASSERT_TRUE(test::wait_until([&] { return !shown_message.isEmpty(); }));
    EXPECT_EQ(shown_message, "Cannot connect footswitch");
    EXPECT_EQ(shown_title, "Errors");
    EXPECT_EQ(presenter_thread, std::this_thread::get_id());
}

TEST_F(AppTest, LockRoundTripThroughTheHiddenButtonAndEscapeKeepsTheLock) {
    build();
    auto* tab = dynamic_cast<TabLockable*>(app->current_tab());
    ASSERT_NE(tab, nullptr);
    tab->lock_toggle();
    ASSERT_TRUE(app->screen_locked());
    auto* lock = qobject_cast<ScreenLock*>(app->pop.data());
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(lock->is_open());
    QTest::keyClick(lock, Qt::Key_Escape);
    EXPECT_TRUE(lock->is_open());
    EXPECT_TRUE(app->screen_locked());
    QTest::mousePress(lock->unlock_button(), Qt::LeftButton);
    EXPECT_FALSE(app->screen_locked());
    EXPECT_FALSE(lock->is_open());
    EXPECT_TRUE(app->lock_caller.isNull());
}

TEST_F(AppTest, StartupTranslationFallsBackToEnglishForAnUnknownCode) {
    build();
    test::StdoutCapture out;
    app->_init_translations("pl");
    EXPECT_NE(out.text().find("unsupported language... fallback to EN"), std::string::npos);
    EXPECT_EQ(app->settings.value("lang", ""), "EN");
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
    MainApp app;
    for (const auto& [device, expected] : table) {
        app.device = device;
        app._init_disabled_features();
        EXPECT_EQ(app.disabled_features, expected) << device;
    }
}

}  // namespace
