/*
 * Checks how a footswitch driver is chosen, built, started and disconnected with no hardware
 * present. The device string in the shared app picks the driver class, and the results are read
 * from the driver's flags, from the fixture's button, which records the states it is given, and
 * from captured output. Settings and the debug flag must be in place before the driver call that
 * reads them. One test leaves the drivers aside and follows a MIDI message from a worker thread to
 * its listeners.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <typeinfo>

#include "appcode/utils/footswitch/android.h"
#include "appcode/utils/footswitch/init_footswitch.h"
#include "appcode/utils/footswitch/ios.h"
#include "appcode/utils/footswitch/rtmidi.h"
#include "footswitch_fixture.h"

using namespace rvx;
using namespace rvx::test;

namespace {

struct DeviceCase {
    const char* device;
    const char* name;
    // A pointer, because std::type_info cannot be copied; the object it points to lives until the
    // program ends.
    const std::type_info* type;
};

class InitFootswitch : public FootswitchTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(InitFootswitch, MakesAFreshUnconnectedDriverOfTheDevicesKind) {
    app.device = GetParam().device;
    auto first = init_footswitch();
    auto second = init_footswitch();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    // For a class with virtual functions, typeid of the dereferenced pointer gives the class of
    // the object itself, so a wrong subclass behind the common pointer type fails here.
    EXPECT_EQ(typeid(*first), *GetParam().type);
    EXPECT_EQ(first->NAME, GetParam().name);
    EXPECT_FALSE(first->connected);
    EXPECT_FALSE(first->has_connection());
}

// The android row expects the name BASE, which the bare base class has too, so there the type
// check is what tells them apart.
INSTANTIATE_TEST_SUITE_P(Table, InitFootswitch,
                         ::testing::Values(DeviceCase{"android", "BASE", &typeid(android::FootswitchMidiUSB)},
                                           DeviceCase{"ios", "DUMMY", &typeid(FootswitchDummy)},
                                           DeviceCase{"linux", "RTMIDI", &typeid(rtmidi::FootswitchMidiUSB)},
                                           DeviceCase{"raspberry", "RTMIDI", &typeid(rtmidi::FootswitchMidiUSB)},
                                           DeviceCase{"windows", "RTMIDI", &typeid(rtmidi::FootswitchMidiUSB)},
                                           DeviceCase{"macos", "RTMIDI", &typeid(rtmidi::FootswitchMidiUSB)}));

TEST_F(FootswitchTest, ConstructionWritesItsNameInDebugMode) {
    app.debug = true;
    StdoutCapture out;
    FootswitchDummy dummy;
    EXPECT_EQ(out.text(), "FS NAME DUMMY\n");
}

TEST_F(FootswitchTest, DisconnectOfANeverConnectedDriverTouchesNoButton) {
    FootswitchDummy dummy;
    // The flag is set by hand with no connection behind it: disconnect goes by the connection, yet
    // still resets the flag.
    dummy.connected = true;
    StdoutCapture out;
    dummy.disconnect();
    EXPECT_EQ(out.text(), "no footswitch connected\n");
    EXPECT_FALSE(dummy.connected);
    EXPECT_TRUE(button.history.empty());
}

TEST_F(FootswitchTest, DummyStartLeavesTheButtonPendingAndFindsNothing) {
    app.debug = true;
    app.footswitch_settings = Json::parse(R"({"label": "Pedal", "connection": "MIDI", "address": "Pedal:1"})");
    FootswitchDummy dummy;
    StdoutCapture out;
    dummy.start();
    EXPECT_EQ(out.text(),
              "Dummy start footswitch called.\nCalled for MIDI footswitch at: Pedal:1\nDummy connect called.\n");
    // One empty entry means pending; neither true nor false has followed it.
    EXPECT_EQ(button.history, (std::vector<std::optional<bool>>{std::nullopt}));
    EXPECT_FALSE(dummy.connected);
    EXPECT_TRUE(dummy.discover_devices().empty());
    dummy.disconnect();  // never set a connection: closes nothing, marks the button closed
    EXPECT_EQ(button.state, std::optional<bool>(false));
}

TEST_F(FootswitchTest, ConnectWritesNoneForAbsentSettings) {
    app.debug = true;
    // The connection is null and the address key is absent; both must print as None.
    app.footswitch_settings = Json::parse(R"({"label": null, "connection": null})");
    FootswitchDummy dummy;
    StdoutCapture out;
    dummy.connect();
    EXPECT_NE(out.text().find("Called for None footswitch at: None\n"), std::string::npos);
    EXPECT_FALSE(dummy.address.has_value());
}

// The mapping popup listens to the captured message: a change stored on a MIDI input thread reaches
// its listeners on the main thread, each change in order.
TEST_F(FootswitchTest, CapturedMessageIsAnnouncedOnTheMainThreadInOrder) {
    const RytmoMidiMessage pressed{0, "note_on", 60, 100}, pedal{2, "control_change", 64, 127};
    std::vector<RytmoMidiMessage> heard;
    bool off_main_thread = false;
    // A connect without a receiver object calls the lambda directly in the emitting thread, so the
    // thread check inside it shows where the signal was emitted.
    QObject::connect(&app, &MainApp::last_captured_midi_message_changed,
                     [&](std::shared_ptr<const RytmoMidiMessage> message) {
                         off_main_thread |= QThread::currentThread() != app.thread();
                         heard.push_back(*message);
                     });
    std::thread([&] {
        for (const RytmoMidiMessage& m : {pressed, pedal})
            app.set_last_captured_midi_message(std::make_shared<const RytmoMidiMessage>(m));
    }).join();
    // The worker has finished, but its announcements wait in the main thread's event queue until
    // process_events.
    EXPECT_TRUE(heard.empty());
    ASSERT_TRUE(app.last_captured_midi_message());
    EXPECT_EQ(*app.last_captured_midi_message(), pedal);  // stored at once
    process_events();
    EXPECT_FALSE(off_main_thread);
    EXPECT_EQ(heard, (std::vector<RytmoMidiMessage>{pressed, pedal}));
}

TEST_F(FootswitchTest, TheBaseClassItselfIsNotADriver) {
    FootswitchBase base;
    EXPECT_EQ(base.NAME, "BASE");
    EXPECT_THROW(base.start(), std::logic_error);
    EXPECT_THROW(base.discover_devices(), std::logic_error);
}

}  // namespace
