#pragma once
// Shared pieces of the footswitch tests: a running MainApp, a hub button and a tab that record
// what the footswitch does to them.
#include <gtest/gtest.h>

#include <QObject>
#include <QThread>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "appcode/utils/main_app.h"
#include "appcode/utils/tab_protocol.h"
#include "support/test_support.h"

namespace rvx::test {

class FakeHubButton : public QObject, public FootswitchIndicator {
public:
    void set_connected(std::optional<bool> connected) override {
        state = connected;
        history.push_back(connected);
    }
    std::optional<bool> connected() const override { return state; }
    std::optional<bool> state = false;
    std::vector<std::optional<bool>> history;
};

// A tab whose command table records "function:state" and the thread each handler ran on.
class FakeTab : public QWidget, public TabFootswitchDriven {
public:
    explicit FakeTab(std::vector<std::string> functions = {"f_play", "f_minus", "f_plus", "f_tap_tempo"}) {
        for (const auto& f : functions)
            for (const char* s : {"start", "stop"})
                mapping[f][s] = [this, f, s] {
                    calls.push_back(f + ":" + s);
                    on_main_thread = on_main_thread && QThread::currentThread() == thread();
                };
    }
    const CommandMapping& command_mapping() const override { return mapping; }
    CommandMapping mapping;
    std::vector<std::string> calls;
    bool on_main_thread = true;
};

// A tab the footswitch does not drive (the settings tab).
class PlainTab : public QWidget {};

class FootswitchTest : public ::testing::Test {
protected:
    FootswitchTest() { app.footswitch_button = &button; }
    ~FootswitchTest() override {
        process_events();  // drain posts that refer to this test's objects
        app.set_current_tab(nullptr);
    }
    void set_mapping(const char* json) { app.footswitch_settings["midi_mapping"] = Json::parse(json); }

    MainApp app;
    FakeHubButton button;
    std::vector<std::string> errors;
    ScopedErrorPresenter presenter{app, [this](const QString& title, const QString& message) {
                                       errors.push_back((title + ": " + message).toStdString());
                                   }};
};

}  // namespace rvx::test
