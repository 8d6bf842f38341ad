#pragma once
// The real application (database, catalogues, hub, screens) in a private per-user folder, with the
// stand-in click modules; error boxes and the not-logged-in box are recorded.
#include <gtest/gtest.h>

#include <QDir>
#include <QScrollArea>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appcode/main_app_init.h"
#include "appcode/queries/setting.h"
#include "appcode/utils/clickers/modules.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "appcode/views/hub.h"
#include "appcode/views/screens/preferences_screen.h"
#include "appcode/views/screen_helper.h"
#include "appcode/views/screen_manager.h"
#include "support/test_support.h"

namespace rvx::test {

class RunningAppTest : public ::testing::Test {
protected:
    void build(const std::string& device = "linux", QSize size = {800, 360}) {
        set_density(1.0);
        modules.emplace(RVX_FAKE_CLICKER_DIR);
        app = std::make_unique<MainApp>();
        install_application_shell(*app);
        app->device = device;
        static int n = 0;
        app->user_data_dir = sandbox_dir() + QString("/app-%1").arg(++n);
        QDir().mkpath(app->user_data_dir);
        root = app->build();
        error_presenter.emplace(*app, [this](const QString&, const QString& message) { errors.push_back(message); });
        not_logged_in_presenter.emplace(*app, [this] { ++not_logged_in; });
        root->resize(size);
        root->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root));
    }
    void TearDown() override {
        if (app) app->cleanups_on_exit();
        delete root;
        root = nullptr;
        app.reset();
        modules.reset();
    }

    ScreenManager* sm() const { return qobject_cast<ScreenManager*>(app->sm.data()); }
    HubScreen* hub() const { return qobject_cast<HubScreen*>(sm()->get_screen("hub")); }
    // The hub's tab item named name ("tab_settings"), made current; nullptr when the hub has none.
    QWidget* show_tab(const QString& name) {
        for (size_t i = 0; i < hub()->tab_items().size(); ++i) {
            if (hub()->tab_items()[i]->objectName() != name) continue;
            hub()->switch_to(static_cast<int>(i));
            return hub()->tab_items()[i];
        }
        return nullptr;
    }
    // The screen on show once the screen manager's fade has ended.
    Screen* current_screen() {
        EXPECT_TRUE(wait_until([this] { return !sm()->transition_running(); }));
        return sm()->current_screen();
    }
    // Opens a registered screen and returns it once on show.
    template <class S>
    S* open_screen(const QString& name) {
        EXPECT_TRUE(ScreenHelper::open(name));
        return qobject_cast<S*>(current_screen());
    }

    // Flips a preference as a user does: from the settings tab, its row on the preferences screen,
    // then back to the settings tab.
    void flip_preference(const QString& key) {
        ASSERT_NE(show_tab("tab_settings"), nullptr);
        auto* prefs = open_screen<ScreenPreferences>("screen_preferences");
        ASSERT_NE(prefs, nullptr);
        PreferencesDescriptionSwitch* row = prefs->row(key);
        ASSERT_NE(row, nullptr) << key.toStdString();
        prefs->findChild<QScrollArea*>("preferences_scroll")->ensureWidgetVisible(row);
        QTest::mouseClick(row->button(), Qt::LeftButton);
        prefs->back();
        current_screen();
    }

    // The settings row as stored now.
    static Json stored(const std::string& field) { return SettingQueries().get_setting(field); }
    // Grows with every write any connection commits to the database file (seen from a connection
    // of its own, which SQLite's data_version needs).
    int data_version() {
        const QString name = "rvx_watch_" + QString::number(reinterpret_cast<quintptr>(this));
        if (!QSqlDatabase::contains(name)) {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setDatabaseName(app->user_data_dir + "/rytmovex.db");
            EXPECT_TRUE(db.open());
        }
        QSqlQuery q(QSqlDatabase::database(name));
        EXPECT_TRUE(q.exec("PRAGMA data_version"));
        EXPECT_TRUE(q.next());
        return q.value(0).toInt();
    }

    std::optional<ScopedModuleFolder> modules;
    std::unique_ptr<MainApp> app;
    QWidget* root = nullptr;
    std::vector<QString> errors;
    int not_logged_in = 0;
    std::optional<ScopedErrorPresenter> error_presenter;
    std::optional<ScopedNotLoggedInPresenter> not_logged_in_presenter;
};

}  // namespace rvx::test
