/*
 * Drives the MIDI footswitch driver against a fake MIDI system: discovery, the delayed open,
 * incoming messages, the check that the port is still there, and closing. The driver gets its
 * input object from a factory, and the fake input shares one FakeMidiSystem with the test, which
 * lists ports, makes calls fail and sends bytes through the callback stored at opening. Time comes
 * from a manual clock, so a test has to advance it for the driver to connect or check its port.
 * Messages arrive on another thread and their handlers run on the main thread once its events are
 * processed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "appcode/utils/clock.h"
#include "appcode/utils/footswitch/rtmidi.h"
#include "footswitch_fixture.h"

using namespace rvx;
using namespace rvx::test;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The MIDI system the fake inputs see: its ports, and the ports opened on it.
struct FakeMidiSystem {
    std::vector<std::string> ports;
    bool fail_create = false;
    bool fail_open = false;
    // -1 until an open succeeds; closing does not set it back.
    int opened_index = -1;
    int close_calls = 0;
    // Guards the callback, which the opening and closing thread sets and the sending thread calls.
    std::mutex mutex;
    MidiInputPort::Callback callback;

    // Delivers one message on a thread of its own, as the library's input thread would.
    void send(const Bytes& bytes, double delta_time) {
        // The join means the callback has returned when send does, but handlers queued for the
        // main thread still wait for its events.
        std::thread([&, bytes, delta_time] {
            // Held during the call, so closing from another thread waits for a running callback.
            // The callback must not open or close the port itself: std::mutex cannot be locked
            // twice by one thread.
            std::lock_guard<std::mutex> lock(mutex);
            if (callback) callback(bytes, delta_time);
        }).join();
    }
};

class FakeMidiInput : public MidiInputPort {
public:
    explicit FakeMidiInput(FakeMidiSystem& system) : system_(system) {}
    // Adds to close_calls too, so tests compare that count with an earlier reading instead of a
    // fixed number.
    ~FakeMidiInput() override { close_port(); }
    std::vector<std::string> port_names() override { return system_.ports; }
    void open_port(unsigned index, Callback callback) override {
        // Throws before anything is changed, so after a failed open the index is still -1 and no
        // callback is stored.
        if (system_.fail_open || index >= system_.ports.size()) throw std::runtime_error("cannot open port");
        std::lock_guard<std::mutex> lock(system_.mutex);
        system_.opened_index = static_cast<int>(index);
        system_.callback = std::move(callback);
        open_ = true;
    }
    void close_port() override {
        // Counted before the open check: the number is that of the calls, including those on a
        // port already closed.
        ++system_.close_calls;
        if (!open_) return;
        std::lock_guard<std::mutex> lock(system_.mutex);
        system_.callback = nullptr;
        open_ = false;
    }

private:
    // A reference, so the system must outlive the input; the fixture owns it and the tests hold
    // their drivers in local variables, which go first.
    FakeMidiSystem& system_;
    bool open_ = false;
};

class RtMidiDriverTest : public FootswitchTest {
protected:
    RtMidiDriverTest() {
        // The address ends in client and port numbers, 20:0, which the matching tests vary. Code
        // 192 is controller 64.
        app.footswitch_settings = Json::parse(R"({"label": "Pedal", "connection": "MIDI",
            "address": "Pedal:Pedal MIDI 1 20:0", "midi_mapping": {"f_play": 60, "f_plus": 192}})");
        app.set_current_tab(&tab);
    }
    std::shared_ptr<rtmidi::FootswitchMidiUSB> make_driver() {
        // The failure flag is read when the driver asks for an input, not when the driver is
        // built.
        return std::make_shared<rtmidi::FootswitchMidiUSB>([this]() -> std::unique_ptr<MidiInputPort> {
            if (system.fail_create) throw std::runtime_error("MIDI subsystem missing");
            return std::make_unique<FakeMidiInput>(system);
        });
    }
    // start() waits 0.1 s before it connects.
    std::shared_ptr<rtmidi::FootswitchMidiUSB> started_driver(bool silent = false) {
        auto driver = make_driver();
        // Must be set before start, because the open that follows decides by it whether to show an
        // error box.
        driver->silent = silent;
        driver->start();
        // The manual clock has not moved yet, so the wait cannot have ended.
        EXPECT_FALSE(driver->connected);
        clock.advance(0.1);
        process_events();  // error boxes are queued
        return driver;
    }

    ScopedManualClock clock;
    FakeMidiSystem system;
    FakeTab tab;
};

// The label is the part before the first colon, so "Midi Through:Midi Through Port-0 14:0" becomes
// "Midi Through"; a name without a colon is its own label. The address keeps the full name, since
// that is what a later open looks for.
TEST_F(RtMidiDriverTest, DiscoveryLabelsPortsByTheirClientName) {
    system.ports = {"USB Pedal", "Pedal:Pedal MIDI 1 20:0", "Midi Through:Midi Through Port-0 14:0"};
    const std::vector<DeviceRecord> expected{{"USB Pedal", "USB Pedal", "MIDI"},
                                             {"Pedal", "Pedal:Pedal MIDI 1 20:0", "MIDI"},
                                             {"Midi Through", "Midi Through:Midi Through Port-0 14:0", "MIDI"}};
    auto driver = make_driver();
    EXPECT_EQ(driver->discover_devices(), expected);
    // Neither preference may change the result: the same three ports are listed with both switched
    // on.
    app.preferences["enable_bt_footswitch_scan"] = true;
    app.preferences["get_only_supported_footswitch"] = true;
    EXPECT_EQ(driver->discover_devices(), expected);
    EXPECT_EQ(driver->devices, expected);
    EXPECT_EQ(expected[1].to_json().dump(),
              R"({"label":"Pedal","address":"Pedal:Pedal MIDI 1 20:0","connection":"MIDI"})");
}

TEST_F(RtMidiDriverTest, DiscoveryWithoutAMidiSubsystemGivesAnEmptyList) {
    app.debug = true;
    system.fail_create = true;
    auto driver = make_driver();
    StdoutCapture out;
    EXPECT_TRUE(driver->discover_devices().empty());
    EXPECT_EQ(out.text(), "MIDI discovery failed: MIDI subsystem missing\n");
}

struct OpenCase {
    const char* name;
    std::vector<std::string> ports;
    int opened;  // index, or -1 for a failed open
};

class OpensByName : public RtMidiDriverTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpensByName, OpensTheMatchingPortOrFails) {
    system.ports = GetParam().ports;
    auto driver = started_driver();
    EXPECT_EQ(system.opened_index, GetParam().opened);
    const bool ok = GetParam().opened >= 0;
    EXPECT_EQ(driver->connected, ok);
    EXPECT_EQ(driver->has_connection(), ok);
    // Pending comes first, then the outcome, with no state in between.
    EXPECT_EQ(button.history, (std::vector<std::optional<bool>>{std::nullopt, ok}));
    EXPECT_EQ(errors, ok ? std::vector<std::string>{} : std::vector<std::string>{"Errors: Cannot connect footswitch"});
}

// An exact name wins over one that differs just in its numbers, even when the other is listed
// first: with 24:0 at index 0 and 20:0 at index 1, index 1 is opened. Of two equal names the first
// is taken. "Pedal MIDI 2 20:0" has the right numbers but another name, so it does not match.
INSTANTIATE_TEST_SUITE_P(
    Table, OpensByName,
    ::testing::Values(OpenCase{"exact", {"Other:Other 24:0", "Pedal:Pedal MIDI 1 20:0"}, 1},
                      OpenCase{"first_of_twins", {"Pedal:Pedal MIDI 1 20:0", "Pedal:Pedal MIDI 1 20:0"}, 0},
                      // ALSA gave the pedal other client numbers since the address was stored.
                      OpenCase{"renumbered", {"Midi Through:Port-0 14:0", "Pedal:Pedal MIDI 1 24:0"}, 1},
                      OpenCase{"exact_before_renumbered", {"Pedal:Pedal MIDI 1 24:0", "Pedal:Pedal MIDI 1 20:0"}, 1},
                      OpenCase{"renamed", {"Pedal:Pedal MIDI 2 20:0"}, -1},
                      OpenCase{"no_ports", {}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RtMidiDriverTest, SilentFailedOpenShowsNoBoxAndTheOpenErrorIsHandled) {
    system.ports = {"Pedal:Pedal MIDI 1 20:0"};
    // The port is listed and matches, so the failure comes from the open call itself, as an
    // exception the driver has to catch.
    system.fail_open = true;
    auto driver = started_driver(/*silent=*/true);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(button.state, std::optional<bool>(false));
    EXPECT_FALSE(driver->connected);
    EXPECT_TRUE(driver->silent);
    // Switched on after the start, so the capture holds just what disconnect writes.
    app.debug = true;
    StdoutCapture out;
    driver->disconnect();
    EXPECT_EQ(out.text(), "no footswitch connected\n");
}

TEST_F(RtMidiDriverTest, MissingAddressFailsTheOpen) {
    // The port on offer would match the usual address, so its absence is the sole reason for the
    // failure.
    app.footswitch_settings.erase("address");
    system.ports = {"Pedal:Pedal MIDI 1 20:0"};
    auto driver = started_driver();
    EXPECT_FALSE(driver->connected);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(RtMidiDriverTest, SuccessfulOpenClearsSilent) {
    system.ports = {"Pedal:Pedal MIDI 1 20:0"};
    auto driver = started_driver(/*silent=*/true);
    EXPECT_TRUE(driver->connected);
    // A failed open leaves the flag set, as the test of the silent failure shows; success ends it.
    EXPECT_FALSE(driver->silent);
}

TEST_F(RtMidiDriverTest, ADriverReplacedDuringItsWaitNeverConnects) {
    system.ports = {"Pedal:Pedal MIDI 1 20:0"};
    auto driver = make_driver();
    driver->start();
    // Drops the last owner during the wait. The pending start must neither keep the driver alive
    // nor use it afterwards, even though the clock then passes the 0.1 s.
    driver.reset();
    clock.advance(0.2);
    EXPECT_EQ(system.opened_index, -1);
    EXPECT_TRUE(button.history.empty());
}

TEST_F(RtMidiDriverTest, EveryMessageCountsWhateverItsTimeStamp) {
    system.ports = {"Pedal:Pedal MIDI 1 20:0"};
    auto driver = started_driver();
    system.send({0x90, 60, 100}, 0.0);  // the first message after opening has delta 0
    system.send({0x80, 60, 0}, 0.0);    // and so does one in the same cycle as the one before
    system.send({0xB0, 64, 127}, 0.5);
    system.send({0xC0, 5}, 0.5);        // not a handled kind: dropped by the decoder
    system.send({0xB0, 64, 0}, 0.1);
    ASSERT_TRUE(wait_until([&] { return tab.calls.size() >= 4; }));
    // Gives a surplus call the chance to show up, as the wait above ends at the fourth.
    process_events();
    EXPECT_EQ(tab.calls, (std::vector<std::string>{"f_play:start", "f_play:stop", "f_plus:start", "f_plus:stop"}));
    EXPECT_TRUE(tab.on_main_thread);
}

TEST_F(RtMidiDriverTest, CaptureTakesThePressInsteadOfTheCommand) {
    system.ports = {"Pedal:Pedal MIDI 1 20:0"};
    auto driver = started_driver();
    app.set_capture_midi_note_for_mapper(true);
    system.send({0x93, 61, 90}, 0.2);
    process_events();
    auto captured = app.last_captured_midi_message();
    ASSERT_TRUE(captured);
    // Status 0x93 is a note-on for channel 3, and the record keeps that channel although command
    // matching ignores it.
    EXPECT_EQ(*captured, (RytmoMidiMessage{3, "note_on", 61, 90}));
    EXPECT_TRUE(tab.calls.empty());

    app.set_capture_midi_note_for_mapper(false);
    system.send({0x90, 60, 100}, 0.2);
    ASSERT_TRUE(wait_until([&] { return !tab.calls.empty(); }));
    EXPECT_EQ(tab.calls, (std::vector<std::string>{"f_play:start"}));
    // Compares the pointers, not the contents: with capture off, the second press must not store
    // even an equal record.
    EXPECT_EQ(app.last_captured_midi_message(), captured);
}

TEST_F(RtMidiDriverTest, PortCheckClosesTheDriverWhenThePortGoes) {
    system.ports = {"Other:Other 24:0", "Pedal:Pedal MIDI 1 20:0"};
    auto driver = started_driver();
    // Long enough for the port check to run while the port is still listed, which must leave the
    // driver connected.
    clock.advance(3.0);
    EXPECT_TRUE(driver->connected);

    system.ports = {"Other:Other 24:0"};
    app.debug = true;
    StdoutCapture out;
    // One second is enough for the check to miss the port and disconnect.
    clock.advance(1.0);
    EXPECT_EQ(out.text(), "Connected footswitch disconnected\nfootswitch disconnected\n");
    EXPECT_FALSE(driver->connected);
    EXPECT_EQ(button.state, std::optional<bool>(false));
    EXPECT_FALSE(driver->monitor_event.is_active());
    // Closing has cleared the callback, so these bytes reach nobody.
    system.send({0x90, 60, 100}, 0.2);
    process_events();
    EXPECT_TRUE(tab.calls.empty());

    // Plugging it back reconnects nothing; a second disconnect closes the closed port harmlessly.
    system.ports = {"Pedal:Pedal MIDI 1 20:0"};
    clock.advance(2.0);
    EXPECT_FALSE(driver->connected);
    driver->disconnect();
    EXPECT_NE(out.text().find("footswitch disconnected\nfootswitch disconnected\n"), std::string::npos);
}

// The stored address says 20:0 but the opened port is 24:0. The check must look for the name that
// was opened; looking for the stored one would close a working pedal at the first check.
TEST_F(RtMidiDriverTest, PortCheckFollowsThePortOpenedUnderItsNewNumbers) {
    system.ports = {"Pedal:Pedal MIDI 1 24:0"};
    auto driver = started_driver();
    clock.advance(2.0);
    EXPECT_TRUE(driver->connected);
}

TEST_F(RtMidiDriverTest, UserDisconnectClosesThePortOnceAndStopsTheCheck) {
    system.ports = {"Pedal:Pedal MIDI 1 20:0"};
    auto driver = started_driver();
    // Read after the start, so closes made on the way to the connection do not count.
    const int closes_before = system.close_calls;
    StdoutCapture out;
    driver->disconnect();
    EXPECT_EQ(out.text(), "footswitch disconnected\n");
    EXPECT_EQ(system.close_calls, closes_before + 1);
    EXPECT_FALSE(driver->monitor_event.is_active());
    EXPECT_EQ(button.state, std::optional<bool>(false));
}

TEST_F(RtMidiDriverTest, ClosingAfterAFailedOpenClosesNothing) {
    app.debug = true;
    // No ports are listed, so the open fails and the driver is left without a connection.
    auto driver = started_driver();
    // Has to cope with being called when no port is open.
    driver->stop_port_monitoring();
    const int closes_before = system.close_calls;
    StdoutCapture out;
    driver->disconnect();
    EXPECT_EQ(out.text(), "no footswitch connected\n");
    // Without a connection disconnect must not reach close_port at all, not even for a port that
    // is already closed.
    EXPECT_EQ(system.close_calls, closes_before);
}

}  // namespace
