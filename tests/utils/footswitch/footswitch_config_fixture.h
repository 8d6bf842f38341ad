#pragma once
// A running application over a real settings database, a hub button whose state the tests set, a
// tab that records the footswitch functions it runs, and a window the popups and screens cover.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <optional>
#include <thread>

#include "appcode/models.h"
#include "appcode/queries/setting.h"
#include "appcode/utils/footswitch/rtmidi.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "support/test_support.h"
#include "utils/footswitch/footswitch_fixture.h"

namespace rvx::test {

// Ways a settings write fails: the database refuses it, so the data layer answers false (the
// write aborted, or it changed no row), or the write throws (a read-only connection).
struct FailedWrite {
    const char* name;
    const char* block;    // makes the next write fail
    const char* unblock;  // undoes it
    bool refused;         // false: the engine's error is shown
};
inline const FailedWrite kFailedSettingsWrites[] = {
    {"aborted", "CREATE TRIGGER refuse BEFORE UPDATE ON setting BEGIN SELECT RAISE(ABORT, 'no'); END",
     "DROP TRIGGER refuse", true},
    {"no_row_changed", "CREATE TRIGGER refuse BEFORE UPDATE ON setting BEGIN SELECT RAISE(IGNORE); END",
     "DROP TRIGGER refuse", true},
    {"read_only", "PRAGMA query_only = ON", "PRAGMA query_only = OFF", false},
};

class FootswitchConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        set_density(1.0);
        set_font_scale(1.0);
        app = std::make_unique<MainApp>();
        app->device = "linux";
        app->color_pallet.red = QColor::fromRgbF(1, 0, 0, 1);
        app->color_pallet.yellow = QColor::fromRgbF(0.8, 0.8, 0, 1);
        app->color_pallet.green = QColor::fromRgbF(0, 1, 0, 1);
        app->footswitch_button = &button;
        presenter.emplace(*app, [this](const QString& title, const QString& message) {
            errors.push_back((title + ": " + message).toStdString());
        });
        initialize_connection_to_db(dir.path());
        SettingQueries q;
        q.init_if_empty();
        validate_database();
        q.fix_if_needed();
        app->set_current_tab(&tab);
        root.resize(800, 360);
        root.show();
    }
    void TearDown() override {
        process_events();
        app->set_current_tab(nullptr);
        presenter.reset();
        app.reset();
    }

    // Stores settings as the footswitch settings, on file and in memory.
    void store(const char* json) {
        app->footswitch_settings = Json::parse(json);
        SettingQueries().update_settings(Json{{"footswitch_settings", app->footswitch_settings}});
    }
    static Json stored() { return SettingQueries().get_setting("footswitch_settings"); }

    // What the desktop driver does with bytes from its MIDI input thread.
    void press(std::vector<std::uint8_t> bytes) {
        std::thread([this, bytes] { driver._process_midi(bytes, 0); }).join();
    }

    QTemporaryDir dir;
    std::unique_ptr<MainApp> app;
    FakeHubButton button;
    FakeTab tab;
    QWidget root;
    std::vector<std::string> errors;
    std::optional<ScopedErrorPresenter> presenter;
    rtmidi::FootswitchMidiUSB driver{[]() -> std::unique_ptr<MidiInputPort> { return nullptr; }};
};

}  // namespace rvx::test
