#pragma once
#include <gtest/gtest.h>

#include <QPointingDevice>
#include <QTest>
#include <QWidget>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "appcode/main_app_init.h"
#include "appcode/utils/json.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "support/gestures.h"

namespace rvx::test {

// A running application (its shell installed, nothing built) with the palette set, density 1 and
// captions on.
class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_density(1.0);
        set_font_scale(1.0);
        app = std::make_unique<MainApp>();
        install_application_shell(*app);  // the language switch
        app->color_pallet.red = QColor::fromRgbF(1, 0, 0, 1);
        app->color_pallet.yellow = QColor::fromRgbF(0.8, 0.8, 0, 1);
        app->color_pallet.green = QColor::fromRgbF(0, 1, 0, 1);
    }
    void TearDown() override {
        app.reset();
        set_density(1.0);
        set_font_scale(1.0);
    }
    std::unique_ptr<MainApp> app;
};

// A finger put down and lifted at pos (coordinates of w).
inline void tap(QWidget* w, const QPoint& pos) {
    QWidget* window = w->window();
    const QPoint at = w->mapTo(window, pos);
    QTest::touchEvent(window, touch_device()).press(0, at, window);
    QTest::touchEvent(window, touch_device()).release(0, at, window);
}

inline void touch_down(QWidget* w, const QPoint& pos) {
    QWidget* window = w->window();
    QTest::touchEvent(window, touch_device()).press(0, w->mapTo(window, pos), window);
}

inline void touch_up(QWidget* w, const QPoint& pos) {
    QWidget* window = w->window();
    QTest::touchEvent(window, touch_device()).release(0, w->mapTo(window, pos), window);
}

// List elements, one per id: the id, the name "song <id>", the details, then the members of more.
inline std::vector<Json> song_elements(std::initializer_list<int> ids, const std::string& details,
                                       const Json& more = Json::object()) {
    std::vector<Json> out;
    for (int id : ids) {
        Json element{{"id", id}, {"name", "song " + std::to_string(id)}, {"details", details}};
        element.update(more);
        out.push_back(std::move(element));
    }
    return out;
}

inline void show_and_wait(QWidget* w) {
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
}

}  // namespace rvx::test
