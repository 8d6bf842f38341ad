#pragma once
// The online account's popups and screens as the program shows them: a root window holding the
// screen manager (hub and the registered screens), a real database file, a loopback server as
// the web API, a recording platform for the browser, and the run's temporary folder.
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "api_fixture.h"
#include "appcode/utils/metrics.h"
#include "appcode/utils/platform.h"
#include "appcode/views/screen_helper.h"
#include "appcode/views/screen_manager.h"
#include "widgets/widget_fixture.h"

namespace rvx::test {

class OnlineUiTest : public ApiTest {
protected:
    void SetUp() override {
        set_density(1.0);
        set_font_scale(1.0);
        ApiTest::SetUp();
        ASSERT_TRUE(temp.isValid());
        app->temp_dir = temp.path();
        app->_init_colors();
        root = new QWidget();
        root->resize(800, 360);
        sm = new ScreenManager(root);
        sm->setGeometry(root->rect());
        app->sm = sm;
        app->main_root = root;
        sm->add_widget(new Screen("hub"));
        sm->set_current("hub");
        root->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root));
    }
    void TearDown() override {
        delete root;
        ApiTest::TearDown();
    }

    // Opens the registered screen and waits until it has entered (its init has run).
    template <typename S>
    S* open_screen(const QString& name) {
        if (!ScreenHelper::open(name)) return nullptr;
        if (!wait_until([this] { return !sm->transition_running(); }, 3000)) return nullptr;
        return dynamic_cast<S*>(sm->current_screen());
    }
    // A mouse press and release in the middle of w.
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    ScopedRecordingPlatform platform;
    QTemporaryDir temp;
    QWidget* root = nullptr;
    ScreenManager* sm = nullptr;
};

}  // namespace rvx::test
