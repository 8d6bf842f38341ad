// The desktop driver end to end: a virtual output port on a private JACK server plays the pedal.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <memory>

#include "appcode/utils/footswitch/init_footswitch.h"
#include "appcode/utils/footswitch/rtmidi.h"
#include "footswitch_fixture.h"
#include "support/jack_server.h"

using namespace rvx;
using namespace rvx::test;

namespace {

// One JACK server serves the whole suite, while each test gets a new virtual output port, named
// with its client as "rvx-pedal:pedal". That port must exist before a driver starts, since the
// driver looks it up by this address.
class RtMidiJackTest : public FootswitchTest {
protected:
    static void SetUpTestSuite() {
        // The object is kept even when start() fails, because SetUp reads the reason from its
        // error().
        server = new JackServer({.synchronous = true});
        // Exported before the first RtMidi object is made: JACK clients connect to the default
        // server, which must be the private one by then.
        if (server->start()) server->export_default_server();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        // A skip inside SetUp returns at once and the test body does not run, so pedal stays null
        // without being used.
        if (!server->running()) GTEST_SKIP() << "private jackd could not start, end-to-end MIDI not tested: "
                                             << server->error();
        app.device = "linux";
        // In the mapping 60 is a note, while 192 is 128 + 64 and stands for controller 64, as the
        // messages sent below show.
        app.footswitch_settings = Json::parse(R"({"label": "rvx-pedal", "connection": "MIDI",
            "address": "rvx-pedal:pedal", "midi_mapping": {"f_play": 60, "f_plus": 192}})");
        app.set_current_tab(&tab);
        pedal = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "rvx-pedal");
        pedal->openVirtualPort("pedal");
    }

    void send(std::vector<unsigned char> bytes) { pedal->sendMessage(&bytes); }

    static JackServer* server;
    std::unique_ptr<RtMidiOut> pedal;
    FakeTab tab;
};
JackServer* RtMidiJackTest::server = nullptr;

std::shared_ptr<rtmidi::FootswitchMidiUSB> jack_driver() {
    // Naming the back end keeps the machine's other MIDI systems out of the test.
    return std::make_shared<rtmidi::FootswitchMidiUSB>([] { return make_rtmidi_input_for("jack"); });
}

TEST_F(RtMidiJackTest, DiscoversOpensAndDeliversPressesInOrderUntilThePortGoes) {
    auto driver = jack_driver();
    const auto devices = driver->discover_devices();
    const DeviceRecord pedal_record{"rvx-pedal", "rvx-pedal:pedal", "MIDI"};
    // The server may list other ports too, so only the presence of the pedal is required.
    EXPECT_NE(std::find(devices.begin(), devices.end(), pedal_record), devices.end());

    driver->start();
    ASSERT_TRUE(wait_until([&] { return driver->connected; }, 5000)) << "errors: " << errors.size();
    EXPECT_EQ(button.state, std::optional<bool>(true));

    // The very first message after the port opened counts.
    send({0x90, 60, 100});
    send({0x80, 60, 0});
    // The low half of the status byte is the channel: 0xB5 is a control change on channel 5,
    // counted from 0. Controller 64 gives 128 + 64 = 192, so f_plus starts at value 127 and stops
    // at 0.
    send({0xB5, 64, 127});
    // A program change matches no mapping, so these six messages give five calls.
    send({0xC0, 5});
    send({0xB5, 64, 0});
    // Another channel and the lowest velocity above 0 still count as a press.
    send({0x99, 60, 1});
    // Waiting for at least five calls lets the exact comparison below also catch a surplus one.
    ASSERT_TRUE(wait_until([&] { return tab.calls.size() >= 5; }, 5000)) << tab.calls.size();
    EXPECT_EQ(tab.calls, (std::vector<std::string>{"f_play:start", "f_play:stop", "f_plus:start", "f_plus:stop",
                                                   "f_play:start"}));
    EXPECT_TRUE(tab.on_main_thread);

    // Unplugging: the 1.0 s port check closes the driver.
    pedal->closePort();
    ASSERT_TRUE(wait_until([&] { return !driver->connected; }, 4000));
    EXPECT_EQ(button.state, std::optional<bool>(false));
    EXPECT_FALSE(driver->monitor_event.is_active());
}

TEST_F(RtMidiJackTest, CaptureTakesTheRealPress) {
    auto driver = jack_driver();
    driver->start();
    ASSERT_TRUE(wait_until([&] { return driver->connected; }, 5000));
    // Turned on before the message goes out, so the press is recorded and not passed to the tab.
    app.set_capture_midi_note_for_mapper(true);
    send({0xB0, 20, 127});
    ASSERT_TRUE(wait_until([&] { return app.last_captured_midi_message() != nullptr; }, 5000));
    EXPECT_EQ(*app.last_captured_midi_message(), (RytmoMidiMessage{0, "control_change", 20, 127}));
    // Delivers what is still queued; a call to the tab arriving late would otherwise go unseen.
    process_events();
    EXPECT_TRUE(tab.calls.empty());
    driver->disconnect();
}

// The driver init_footswitch makes takes the first MIDI back end that offers a port: a missing ALSA
// sequencer (as on build machines) leaves discovery working, through JACK.
TEST_F(RtMidiJackTest, DefaultBackEndDiscoveryWorksWithoutAnAlsaSequencer) {
    if (QFileInfo::exists("/dev/snd/seq")) GTEST_SKIP() << "this machine has an ALSA sequencer, whose ports come first";
    auto driver = init_footswitch();
    const auto devices = driver->discover_devices();
    EXPECT_NE(std::find(devices.begin(), devices.end(), DeviceRecord{"rvx-pedal", "rvx-pedal:pedal", "MIDI"}),
              devices.end());
}

}  // namespace
