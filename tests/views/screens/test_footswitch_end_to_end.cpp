// The footswitch chosen and mapped on screen, end to end: the whole program on a private dummy JACK
// server, a virtual MIDI port as the pedal, and the click recorded from the server as it plays.
#include <gtest/gtest.h>
#include <jack/jack.h>

#include <QDir>
#include <QScrollArea>
#include <QTest>
#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "appcode/forms/rows.h"
#include "appcode/main_app_init.h"
#include "appcode/queries/setting.h"
#include "appcode/utils/footswitch/base.h"
#include "appcode/utils/footswitch/rtmidi.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/tab_protocol.h"
#include "appcode/views/metronome/metronome_tab.h"
#include "appcode/views/screens/connection_string.h"
#include "appcode/forms/popups/popup_midi_mapping.h"
#include "appcode/views/screens/screen_footswitch_configuration.h"
#include "appcode/views/screen_helper.h"
#include "appcode/widgets/hub_menu_button.h"
#include "support/jack_server.h"
#include "support/test_support.h"
#include "utils/clickers/real_pa_support.h"
#include "widgets/widget_fixture.h"

using namespace rvx;
using namespace rvx::test;

namespace {

constexpr int kRate = 48000;

// A client of the server that records what the other clients play into its one input port.
class JackRecorder {
public:
    bool start() {
        jack_status_t status;
        client_ = jack_client_open("rvx-recorder", JackNoStartServer, &status);
        if (!client_) return false;
        port_ = jack_port_register(client_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        return port_ && jack_set_process_callback(client_, &JackRecorder::process, this) == 0 &&
               jack_activate(client_) == 0;
    }
    ~JackRecorder() {
        if (!client_) return;
        jack_deactivate(client_);
        jack_client_close(client_);
    }
    // Listens to every audio output of the server's clients (the program's stream, whichever way
    // PortAudio reached the server); the number of outputs listened to.
    int listen_to_outputs() {
        int count = 0;
        const char** ports = jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
        for (int i = 0; ports && ports[i]; ++i) {
            if (std::strncmp(ports[i], "system:", 7) == 0) continue;
            const int status = jack_connect(client_, ports[i], jack_port_name(port_));
            if (status == 0 || status == EEXIST) ++count;
        }
        if (ports) jack_free(ports);
        return count;
    }
    std::vector<float> samples() const { return {data_.begin(), data_.begin() + long(count_.load())}; }

private:
    static int process(jack_nframes_t frames, void* self) {
        auto* r = static_cast<JackRecorder*>(self);
        const auto* in = static_cast<const float*>(jack_port_get_buffer(r->port_, frames));
        const std::size_t at = r->count_.load(std::memory_order_relaxed);
        const std::size_t n = std::min<std::size_t>(frames, r->data_.size() - at);
        std::memcpy(r->data_.data() + at, in, n * sizeof(float));
        r->count_.store(at + n, std::memory_order_release);
        return 0;
    }
    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    std::vector<float> data_ = std::vector<float>(std::size_t(kRate) * 60);
    std::atomic<std::size_t> count_{0};
};

// Frames at which a click starts (after at least a tenth of a second of silence), and the loudest
// sample of each click.
struct Onsets {
    std::vector<std::size_t> frames;
    std::vector<float> peaks;
};
Onsets onsets(const std::vector<float>& s) {
    Onsets out;
    std::size_t last_loud = 0;
    bool any = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (std::fabs(s[i]) < 1e-3f) continue;
        if (!any || i - last_loud > kRate / 10) {
            out.frames.push_back(i);
            out.peaks.push_back(0);
        }
        out.peaks.back() = std::max(out.peaks.back(), std::fabs(s[i]));
        last_loud = i;
        any = true;
    }
    return out;
}

QString fresh_dir() {
    const QString dir = sandbox_dir() + "/end-to-end";
    QDir().mkpath(dir);
    return dir;
}

// A private JACK server that PortAudio's default output reaches, and a pedal on a virtual MIDI port
// of it that the program's default MIDI back end lists.
class FootswitchEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        RVX_SKIP_WITHOUT_REAL_PA();
        real_pa_folder.emplace(real_pa_dir());
        if (!server.start()) GTEST_SKIP() << "private jackd could not start: " << server.error();
        server.export_default_server();
        ASSERT_TRUE(server.route_alsa_default());  // should PortAudio reach the server through ALSA
        pedal.emplace(RtMidi::UNIX_JACK, "rvx-pedal");
        pedal->openVirtualPort("pedal");
        const auto names = make_rtmidi_input()->port_names();
        if (std::find(names.begin(), names.end(), pedal_record.address) == names.end())
            GTEST_SKIP() << "the default MIDI back end is not the JACK server's";
    }
    // The program as it starts, on a fresh per-user folder, shown.
    std::unique_ptr<QWidget> build(MainApp& app) {
        install_application_shell(app);
        app.device = "linux";
        app.user_data_dir = fresh_dir();
        std::unique_ptr<QWidget> root(app.build());
        root->resize(800, 360);
        show_and_wait(root.get());
        return root;
    }
    void send(std::vector<unsigned char> message) { pedal->sendMessage(&message); }

    std::optional<ScopedModuleFolder> real_pa_folder;
    JackServer server{{.synchronous = true}};
    std::optional<RtMidiOut> pedal;
    const DeviceRecord pedal_record{"rvx-pedal", "rvx-pedal:pedal", "MIDI"};
};

TEST_F(FootswitchEndToEnd, ChosenAndMappedOnScreenThePedalStartsTheClick) {
    JackRecorder recorder;
    ASSERT_TRUE(recorder.start());
    MainApp app;
    std::unique_ptr<QWidget> root = build(app);
    std::vector<std::string> errors;
    ScopedErrorPresenter presenter(app, [&](const QString&, const QString& m) { errors.push_back(m.toStdString()); });
    auto* hub_button = qobject_cast<HubMenuFootswitchButton*>(app.footswitch_button.data());
    ASSERT_NE(hub_button, nullptr);
    EXPECT_EQ(hub_button->connected(), std::nullopt);

    // The screen lists the pedal.
    ASSERT_TRUE(ScreenHelper::open("screen_footswitch_configuration"));
    QPointer<ScreenFootswitchConfiguration> screen =
        qobject_cast<ScreenFootswitchConfiguration*>(ScreenHelper::opened_screen.data());
    ASSERT_TRUE(wait_until([&] { return screen && screen->initialized; }));
    SelectRow* row = nullptr;
    for (SelectRow* r : screen->rows())
        if (r->value() == connection_string(pedal_record)) row = r;
    ASSERT_NE(row, nullptr);

    // Note 60 mapped to "f_play" on screen.
    tap(screen->mapping_button(), {5, 5});
    QPointer<PopupMidiMapping> popup = root->findChild<PopupMidiMapping*>();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->current_f(), "f_play");
    MidiMapperMatrixButton* cell = popup->get_button_by_note(60);
    popup->grid_area()->ensureWidgetVisible(cell);
    tap(cell, {cell->width() / 2, cell->height() / 2});
    tap(popup->save_button(), {5, 5});
    ASSERT_TRUE(wait_until([&] { return popup.isNull(); }));

    // The pedal selected: stored, and the hub's button offers to connect.
    tap(row, {5, 5});
    tap(screen->select_button(), {5, 5});
    ASSERT_TRUE(wait_until([&] { return screen.isNull(); }));
    const Json stored = SettingQueries().get_setting("footswitch_settings");
    EXPECT_EQ(stored.dump(), Json::parse(R"({"midi_mapping": {"f_play": 60}, "label": "rvx-pedal",
        "connection": "MIDI", "address": "rvx-pedal:pedal"})").dump());
    EXPECT_EQ(hub_button->connected(), std::optional<bool>(false));
    EXPECT_FALSE(app.footswitch->connected);

    QTest::mouseClick(hub_button, Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return hub_button->connected() == std::optional<bool>(true); }, 5000));
    EXPECT_TRUE(app.footswitch->connected);

    // The pedal's note starts the click.
    ASSERT_GE(recorder.listen_to_outputs(), 1);
    auto* tab = dynamic_cast<TabPlayable*>(app.current_tab());
    ASSERT_NE(tab, nullptr);
    EXPECT_FALSE(tab->play());
    send({0x90, 60, 100});
    send({0x80, 60, 0});
    ASSERT_TRUE(wait_until([&] { return tab->play(); }, 5000));
    ASSERT_TRUE(wait_until([&] { return onsets(recorder.samples()).frames.size() >= 6; }, 10000));
    tab->play_pause(true);
    app.cleanups_on_exit();

    // 120 beats a minute in quarters: a click every 24000 frames; the first of four accented.
    const Onsets played = onsets(recorder.samples());
    for (std::size_t k = 1; k < 6; ++k) {
        const std::size_t interval = played.frames[k] - played.frames[k - 1];
        EXPECT_GE(interval, 24000u) << k;
        EXPECT_LE(interval, 24000u + 1024) << k << " (a late buffer may add silence, never take any)";
    }
    EXPECT_GT(played.peaks[0], played.peaks[1] * 1.2f);
    EXPECT_NEAR(played.peaks[1], played.peaks[2], 0.01);
    EXPECT_NEAR(played.peaks[4], played.peaks[0], 0.01);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A controller pedal that sends one control change per press and nothing on release: one press is
// one step, and the tempo stays there (no hold repeat is left running).
TEST_F(FootswitchEndToEnd, OneControlChangeOfATriggerPedalIsOneStep) {
    MainApp app;
    std::unique_ptr<QWidget> root = build(app);
    std::vector<std::string> errors;
    ScopedErrorPresenter presenter(app, [&](const QString&, const QString& m) { errors.push_back(m.toStdString()); });
    Json settings = pedal_record.to_json();
    settings["midi_mapping"] = Json{{"f_plus", 128 + 64}};
    ASSERT_TRUE(SettingQueries().update_settings(Json{{"footswitch_settings", settings}}));
    app.footswitch_settings = settings;
    app._reconnect_footswitch(false, true);  // what the hub's footswitch button does
    ASSERT_TRUE(wait_until([&] { return app.footswitch->connected; }, 5000));
    auto* tab = dynamic_cast<MetronomeTabbedPanelItem*>(app.current_tab());
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->current_tempo(), 120);

    send({0xB0, 0x40, 0x7F});
    ASSERT_TRUE(wait_until([&] { return tab->current_tempo() != 120; }, 5000));
    EXPECT_EQ(tab->current_tempo(), 121);
    QTest::qWait(1500);  // a hold would have repeated ten steps a second from 0.5 s on
    EXPECT_EQ(tab->current_tempo(), 121);
    EXPECT_FALSE(tab->button_hold());
    app.cleanups_on_exit();
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
