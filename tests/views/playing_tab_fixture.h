#pragma once
// A playing tab (the metronome or the concert tab) as a real widget over a real database file,
// with an engine that records calls and the application's error box recorded.
#include <gtest/gtest.h>

#include <QSize>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appcode/utils/clock.h"
#include "appcode/utils/main_app.h"
#include "queries/db_fixture.h"
#include "support/test_support.h"
#include "utils/clickers/clicker_test_support.h"

namespace rvx::test {

// The engine's record: its calls in order, as text.
using Calls = std::vector<std::string>;

template <class Tab>
class PlayingTabTest : public DbTest {
protected:
    // The tab is shown at size and initialised, as the hub shows it; the engine's record is empty.
    explicit PlayingTabTest(QSize size) : size_(size) {}

    void SetUp() override {
        DbTest::SetUp();
        start();
        app->_init_colors();
        presenter.emplace(*app, [this](const QString&, const QString& m) { errors.push_back(m); });
        app->AudioClickerClass = engine;
        renew_tab();
    }
    // A new tab in place of the one there, shown and initialised; the engine's record is empty.
    void renew_tab() {
        if (tab && app->current_tab() == tab.get()) app->set_current_tab(nullptr);
        tab.reset();
        tab = std::make_unique<Tab>();
        tab->resize(size_);
        tab->show();
        tab->init();
        process_events();
        engine->take();
    }
    void TearDown() override {
        tab.reset();
        app->set_visual_clicker(nullptr);
        app->AudioClickerClass.reset();
        DbTest::TearDown();
    }

    ScopedManualClock clock;
    std::shared_ptr<RecordingEngine> engine = std::make_shared<RecordingEngine>();
    std::vector<QString> errors;
    std::optional<ScopedErrorPresenter> presenter;
    std::unique_ptr<Tab> tab;

private:
    QSize size_;
};

}  // namespace rvx::test
