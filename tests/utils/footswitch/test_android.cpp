/*
 * Runs the Android MIDI footswitch driver against a fake host bridge and checks the effect on the
 * hub button, the error list and the current tab. A scoped provider hands the fake to the driver,
 * which registers a listener with it and then opens the configured device by name. Events are
 * fired through that listener from another thread and take effect only when the main thread
 * processes its queue. A test therefore starts the driver, fires, lets the event loop run, and
 * checks last.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>

#include "appcode/utils/clock.h"
#include "appcode/utils/footswitch/android.h"
#include "footswitch_fixture.h"

using namespace rvx;
using namespace rvx::test;

namespace {

// The host's bridge as the driver sees it; its events come from a thread of its own.
class FakeBridge : public MIDIBridge {
public:
    // No value and an empty list are distinct answers of the host; both have to end as an empty
    // device list.
    std::optional<std::vector<MidiDeviceDescription>> devices;
    bool open_result = true;
    bool throw_on_discover = false;
    bool throw_on_open = false;
    std::vector<std::string> calls;
    // Shared ownership keeps the listener valid after the driver has gone, which is what makes
    // late events possible.
    std::shared_ptr<HostMidiReceiver> listener;

    std::optional<std::vector<MidiDeviceDescription>> discoverDevices() override {
        if (throw_on_discover) throw std::runtime_error("bridge gone");
        return devices;
    }
    void setCallback(std::shared_ptr<HostMidiReceiver> l) override {
        calls.push_back("setCallback");
        listener = std::move(l);
    }
    bool openMidiDevice(const std::string& name) override {
        // Recorded before the throw, so a failed attempt also appears in calls.
        calls.push_back("open " + name);
        if (throw_on_open) throw std::runtime_error("bridge failed");
        return open_result;
    }
    void closeMidiDevice() override { calls.push_back("close"); }

    void fire_message(std::vector<std::int8_t> bytes) {
        // join() means the listener has returned by the time this function does, but work it
        // queued for the main thread has not run yet. Needs a registered listener, so a driver
        // must have been started.
        std::thread([this, bytes] { listener->onMidiMessageReceived(bytes); }).join();
    }
    void fire_disconnected(const std::string& name) {
        std::thread([this, name] { listener->onMidiDeviceDisconnected(name); }).join();
    }
    void fire_connected(const std::string& name) {
        std::thread([this, name] { listener->onMidiDeviceConnected(name); }).join();
    }
};

class AndroidDriverTest : public FootswitchTest {
protected:
    AndroidDriverTest() {
        app.device = "android";
        // The address is what gets passed to the bridge; the label with its port counts is for
        // display. Note 60 is mapped to f_play, the only command these tests can trigger.
        app.footswitch_settings = Json::parse(
            R"json({"label": "FS-1 (1, 0)", "connection": "MIDI", "address": "FS-1", "midi_mapping": {"f_play": 60}})json");
        app.set_current_tab(&tab);
    }

    // start() alone does not finish the job: the manual clock has to move on and the queue has to
    // run before the attempt to open is complete. silent is set first so that it already applies
    // to that attempt.
    std::shared_ptr<android::FootswitchMidiUSB> started_driver(bool silent = false) {
        auto driver = std::make_shared<android::FootswitchMidiUSB>();
        driver->silent = silent;
        driver->start();
        clock.advance(0.1);
        process_events();
        return driver;
    }

    ScopedManualClock clock;
    std::shared_ptr<FakeBridge> bridge = std::make_shared<FakeBridge>();
    std::vector<bool> debug_flags;
    FakeTab tab;
    // Declared last because the lambda uses debug_flags and bridge: it is installed after them and
    // removed before they are destroyed.
    ScopedMidiBridgeProvider provider{[this](bool debug) {
        debug_flags.push_back(debug);
        return bridge;
    }};
};

struct DiscoveryCase {
    const char* name;
    std::optional<std::vector<MidiDeviceDescription>> devices;
    // Records hold label, address and connection. The label joins name, inputs and outputs: "FS-1"
    // with 2 and 1 gives "FS-1 (2, 1)".
    std::vector<DeviceRecord> expected;
};

class AndroidDiscovery : public AndroidDriverTest, public ::testing::WithParamInterface<DiscoveryCase> {};

TEST_P(AndroidDiscovery, ListsTheBridgesDevicesInItsOrder) {
    bridge->devices = GetParam().devices;
    android::FootswitchMidiUSB driver;
    EXPECT_EQ(driver.discover_devices(), GetParam().expected);
    // Neither preference filters this driver's list, so the second search has to give the same
    // result.
    app.preferences["enable_bt_footswitch_scan"] = true;
    app.preferences["get_only_supported_footswitch"] = true;
    EXPECT_EQ(driver.discover_devices(), GetParam().expected);
    // Two searches, two requests for a bridge, both with the debug flag off.
    EXPECT_EQ(debug_flags, (std::vector<bool>{false, false}));
}

// The last row has two devices with identical names; both stay in the list, and the order is not
// sorted.
INSTANTIATE_TEST_SUITE_P(
    Table, AndroidDiscovery,
    ::testing::Values(
        DiscoveryCase{"none", std::nullopt, {}}, DiscoveryCase{"empty", std::vector<MidiDeviceDescription>{}, {}},
        DiscoveryCase{"one",
                      std::vector<MidiDeviceDescription>{{{"name", "FS-1"}, {"inputs", "2"}, {"outputs", "1"}}},
                      {{"FS-1 (2, 1)", "FS-1", "MIDI"}}},
        DiscoveryCase{"kept_order_and_twins",
                      std::vector<MidiDeviceDescription>{{{"name", "B"}, {"inputs", "1"}, {"outputs", "0"}},
                                                         {{"name", "A"}, {"inputs", "0"}, {"outputs", "1"}},
                                                         {{"name", "A"}, {"inputs", "0"}, {"outputs", "1"}}},
                      {{"B (1, 0)", "B", "MIDI"}, {"A (0, 1)", "A", "MIDI"}, {"A (0, 1)", "A", "MIDI"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AndroidDriverTest, AFailingBridgeGivesAnEmptyDeviceList) {
    // The exception must stop at the driver: callers get an empty list, and the cause goes to the
    // output.
    bridge->throw_on_discover = true;
    app.debug = true;
    android::FootswitchMidiUSB driver;
    StdoutCapture out;
    EXPECT_TRUE(driver.discover_devices().empty());
    EXPECT_EQ(out.text(), "MIDI discovery failed: bridge gone\n");
}

TEST_F(AndroidDriverTest, WithoutAHostTheStandInFindsAndOpensNothing) {
    // Replaces the fixture's provider for this test, so the fake bridge plays no part.
    const ScopedMidiBridgeProvider stand_in(nullptr);
    android::FootswitchMidiUSB driver;
    EXPECT_TRUE(driver.discover_devices().empty());
    auto started = started_driver(true);
    EXPECT_FALSE(started->connected);
    EXPECT_EQ(button.state, std::optional<bool>(false));
}

TEST_F(AndroidDriverTest, OpensTheConfiguredDeviceByName) {
    app.debug = true;
    auto driver = started_driver(/*silent=*/true);
    // The listener is registered before the device is opened, so a message sent right after
    // opening finds a receiver.
    EXPECT_EQ(bridge->calls, (std::vector<std::string>{"setCallback", "open FS-1"}));
    EXPECT_EQ(debug_flags, (std::vector<bool>{true}));
    EXPECT_TRUE(driver->connected);
    EXPECT_TRUE(driver->has_connection());
    // silent covers a single attempt: it was true at the start and is cleared by the success.
    EXPECT_FALSE(driver->silent);
    EXPECT_EQ(driver->callback_class, bridge->listener);
    // No value marks the attempt in progress, and true follows once the device is open.
    EXPECT_EQ(button.history, (std::vector<std::optional<bool>>{std::nullopt, true}));
}

struct FailCase {
    const char* name;
    bool throw_on_open;
    bool silent;
};

class AndroidOpenFails : public AndroidDriverTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(AndroidOpenFails, ShowsOneErrorBoxUnlessSilentAndCallsNoCloseLater) {
    bridge->open_result = false;
    bridge->throw_on_open = GetParam().throw_on_open;
    auto driver = started_driver(GetParam().silent);
    // A refusal and an exception are reported in the same way, with one box; silent suppresses it.
    EXPECT_EQ(errors.size(), GetParam().silent ? 0u : 1u);
    if (!errors.empty()) {
        EXPECT_EQ(errors[0], "Errors: Cannot connect footswitch");
    }
    EXPECT_EQ(button.state, std::optional<bool>(false));
    EXPECT_FALSE(driver->has_connection());
    EXPECT_FALSE(driver->connected);
    // Drops the calls of the failed attempt. Nothing was opened, so disconnect() must not ask the
    // bridge to close.
    bridge->calls.clear();
    driver->disconnect();
    EXPECT_TRUE(bridge->calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, AndroidOpenFails,
                         ::testing::Values(FailCase{"refused", false, false}, FailCase{"refused_silent", false, true},
                                           FailCase{"bridge_error", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AndroidDriverTest, MessagesTakeSignedBytesModulo256AndRunOnTheMainThread) {
    auto driver = started_driver();
    // Adding 256 restores the byte: -112 becomes 144, or 0x90, a note-on for channel 0. Note 60
    // then runs f_play's start, and -128, or 128, its stop.
    bridge->fire_message({-112, 60, 100});  // 0x90 held signed by the host
    bridge->fire_message({-128, 60, 64});   // 0x80
    bridge->fire_message({-64, 5});         // 0xc0, program change: dropped
    ASSERT_TRUE(wait_until([&] { return tab.calls.size() >= 2; }));
    // One more pass of the queue, so a command wrongly made from the third message would appear in
    // the list.
    process_events();
    EXPECT_EQ(tab.calls, (std::vector<std::string>{"f_play:start", "f_play:stop"}));
    EXPECT_TRUE(tab.on_main_thread);
}

TEST_F(AndroidDriverTest, CaptureStoresTheMessageAndRunsNoCommand) {
    auto driver = started_driver();
    app.set_capture_midi_note_for_mapper(true);
    // -80 plus 256 is 176, a control change on channel 0, which gives the captured 0, 64 and 127.
    bridge->fire_message({-80, 64, 127});  // 0xb0
    process_events();
    // Has to be an ASSERT, as the next line dereferences the value.
    ASSERT_TRUE(app.last_captured_midi_message());
    EXPECT_EQ(*app.last_captured_midi_message(), (RytmoMidiMessage{0, "control_change", 64, 127}));
    EXPECT_TRUE(tab.calls.empty());
}

TEST_F(AndroidDriverTest, DisconnectEventOfTheConfiguredDeviceClosesOnTheMainThread) {
    auto driver = started_driver();
    // Names are compared exactly, so neither a different case nor another device ends the
    // connection.
    bridge->fire_disconnected("fs-1");   // letter case differs
    bridge->fire_disconnected("FS-2");
    process_events();
    EXPECT_TRUE(driver->connected);

    StdoutCapture out;
    bridge->fire_disconnected("FS-1");
    // Reliable, not a race: the closing is queued for this thread, which has not run its event
    // loop since.
    EXPECT_TRUE(driver->connected);  // nothing changes on the bridge's thread
    ASSERT_TRUE(wait_until([&] { return !driver->connected; }));
    EXPECT_EQ(out.text(), "footswitch disconnected\n");
    EXPECT_EQ(bridge->calls.back(), "close");
    EXPECT_FALSE(driver->midi_handler);
    EXPECT_FALSE(driver->has_connection());
    EXPECT_EQ(button.state, std::optional<bool>(false));

    // A returning device is not reopened by the event; "close" stays the bridge's last call.
    bridge->fire_connected("FS-1");
    process_events();
    EXPECT_FALSE(driver->connected);
    EXPECT_EQ(bridge->calls.back(), "close");
}

// The bridge keeps calling the last registered listener after its driver is replaced and freed.
TEST_F(AndroidDriverTest, LateEventsForAFreedDriverDoNothing) {
    auto driver = started_driver();
    bridge->fire_disconnected("FS-1");  // posted; the driver goes before it runs
    // Frees the driver while its disconnect is still queued; running that entry must not touch the
    // freed object.
    driver.reset();
    process_events();
    // The bridge still holds the listener, so these calls do arrive, and have to end there without
    // reaching the tab.
    bridge->fire_message({-112, 60, 100});
    bridge->fire_disconnected("FS-1");
    process_events();
    EXPECT_TRUE(tab.calls.empty());
}

}  // namespace
