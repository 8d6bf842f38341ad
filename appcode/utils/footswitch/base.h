#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <QPointer>

#include "appcode/utils/decorators.h"
#include "appcode/utils/footswitch/midi_message.h"
#include "appcode/utils/json.h"

class QObject;

namespace rvx {

class MainApp;

// One choosable device as discovery lists it and the footswitch screen stores it.
struct DeviceRecord {
    std::string label;       // shown in the device list
    std::string address;     // what connect() opens
    std::string connection;  // kind of link, "MIDI"

    bool operator==(const DeviceRecord&) const = default;
    Json to_json() const;  // {"label", "address", "connection"} in that order
};

// (function name or none, state) as a parser yields it.
using FootswitchCommand = std::pair<std::optional<std::string>, std::string>;
// A decoded MIDI message (source "midi") or a text line (source "serial").
using FootswitchMessage = std::variant<RytmoMidiMessage, std::string>;

// The long-lived main-thread object that every footswitch call posted from a MIDI or bridge thread
// is queued to. It outlives every driver, so a replaced driver never receives a late call.
QObject* footswitch_dispatcher();

// What every footswitch driver is: connection state, connect/disconnect, discovery and the dispatch
// of received messages to the command table of the tab on show. Main thread only, except where noted.
class FootswitchBase {
public:
    explicit FootswitchBase(std::string name = "BASE");
    virtual ~FootswitchBase();
    FootswitchBase(const FootswitchBase&) = delete;
    FootswitchBase& operator=(const FootswitchBase&) = delete;

    const std::string NAME;
    bool connected = false;
    std::optional<std::string> address;
    bool silent = false;
    QPointer<MainApp> app;

    // Brings the driver into use and opens the configured device (ends in connect()).
    virtual void start();
    // Opens the device named in MainApp.footswitch_settings; failures go through _open_connection.
    void connect();
    // Closes the open device, if any, and marks driver and hub button as closed.
    void disconnect();
    std::vector<DeviceRecord> discover_devices();
    // Whether the driver holds a device handle ("connection" is set).
    virtual bool has_connection() const { return false; }

    // Dispatch. The parsers read MainApp.footswitch_settings and run on the main thread.
    static std::optional<FootswitchCommand> parse_midi_to_command(const RytmoMidiMessage& message);
    static std::optional<FootswitchCommand> parse_serial_to_command(const std::string& message);
    // Any thread: queues the message to the dispatcher; there it is parsed and the handler of the
    // current tab's command_mapping runs. Calls run one at a time, in the order they were made.
    static void parse_commands(FootswitchMessage message, std::string source);
    // The main-thread part of parse_commands.
    static void run_commands(const FootswitchMessage& message, const std::string& source);

protected:
    virtual std::vector<DeviceRecord> _discover_devices();
    virtual void _open_connection() {}
    virtual void _close_connection();

    // Sets the hub footswitch button's state; skipped without an application or a button.
    void set_hub_button(std::optional<bool> state);
    // The common failure path of _open_connection: error box unless silent, hub button false, debug line.
    void report_open_failure(const std::string& error);
    // Routes a decoded message from a MIDI thread: to the mapping popup's capture while it is on,
    // else to parse_commands.
    static void route_midi_message(const RytmoMidiMessage& message);
    // Runs fn on the main thread after the delay, or queues it, unless this driver has been destroyed
    // by then (drivers are destroyed on the main thread). post_while_alive may be called from any thread.
    void schedule_while_alive(std::function<void()> fn, double seconds);
    void post_while_alive(std::function<void()> fn);

private:
    MainThreadObject<> guard_ = make_main_thread_object();  // the guard of the calls queued for this driver
};

// Discovery shared by the MIDI drivers: the MIDI devices, then (with the preference
// enable_bt_footswitch_scan) the Bluetooth ones, of which there are none on these platforms.
class DiscoverDeviceMixin {
public:
    virtual ~DiscoverDeviceMixin() = default;
    std::vector<DeviceRecord> devices;  // result of the last discovery
    virtual std::vector<DeviceRecord> discover_midi() = 0;
    std::vector<DeviceRecord> discover_bt() { return {}; }

protected:
    std::vector<DeviceRecord> discover_all();
};

}  // namespace rvx
