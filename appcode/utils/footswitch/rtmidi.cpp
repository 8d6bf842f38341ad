/*
 * Finds, opens and watches a MIDI input port through RtMidi and passes its messages to the shared
 * dispatch. start() drops the old port and schedules connect(), whose open step makes a port with
 * factory_, matches the configured address to a name, opens it and starts a check that repeats
 * each second. Messages arrive in RtMidi's callback, while opening, checking and closing run on
 * the main thread. midi_handler owns the port and connection merely points to it, so connection
 * has to be cleared before the handler is destroyed.
 */
#include "appcode/utils/footswitch/rtmidi.h"

#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <mutex>
#include <regex>
#include <stdexcept>

#include "appcode/utils/main_app.h"
#include "appcode/utils/misc.h"

namespace rvx {
namespace {

// RtMidi reports through an error callback once one is set: warnings become debug lines, errors
// are kept and thrown by the wrapper after the call that raised them.
class RtMidiInputPort : public MidiInputPort {
public:
    explicit RtMidiInputPort(std::unique_ptr<RtMidiIn> in) : in_(std::move(in)) {
        // Replaces the quiet callback that make_rtmidi_input installs while it tries the back
        // ends.
        in_->setErrorCallback(&RtMidiInputPort::on_error, this);
    }
    ~RtMidiInputPort() override {
        in_->closePort();
        in_.reset();  // joins the input thread before callback_ goes
    }

    std::vector<std::string> port_names() override {
        std::vector<std::string> names;
        const unsigned count = in_->getPortCount();
        // A failed count is thrown before any name is read, so the caller gets an exception and
        // not a list that looks empty.
        throw_pending();
        for (unsigned i = 0; i < count; ++i) names.push_back(in_->getPortName(i));
        throw_pending();
        return names;
    }

    void open_port(unsigned index, Callback callback) override {
        // on_message reads callback_ without a lock, so it is stored before RtMidi is given a way
        // to call it.
        callback_ = std::move(callback);
        // The callback is in place before the port opens, so the first message is not queued away.
        in_->setCallback(&RtMidiInputPort::on_message, this);
        in_->openPort(index);
        throw_pending();
    }

    void close_port() override { in_->closePort(); }

private:
    static void on_message(double delta_time, std::vector<unsigned char>* message, void* self) {
        if (!message) return;
        auto* port = static_cast<RtMidiInputPort*>(self);
        if (port->callback_) port->callback_(*message, delta_time);
    }

    static void on_error(RtMidiError::Type type, const std::string& text, void* self) {
        if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING) {
            debug_print("RtMidi:", text);
            return;
        }
        auto* port = static_cast<RtMidiInputPort*>(self);
        std::lock_guard<std::mutex> lock(port->error_mutex_);
        // A later error overwrites an earlier one that has not been thrown yet.
        port->error_ = text;
    }

    void throw_pending() {
        std::string error;
        {
            std::lock_guard<std::mutex> lock(error_mutex_);
            // The swap empties the store, so an error is thrown once and does not resurface in the
            // next call.
            error.swap(error_);
        }
        if (!error.empty()) throw std::runtime_error(error);
    }

    std::unique_ptr<RtMidiIn> in_;
    Callback callback_;
    std::mutex error_mutex_;
    std::string error_;
};

void quiet_error(RtMidiError::Type, const std::string&, void*) {}

const std::regex& trailing_client_port() {
    // Matches a trailing pair of numbers: "Pedal:Pedal MIDI 1 20:0" is cut to "Pedal:Pedal MIDI
    // 1".
    static const std::regex re(R"(\s+\d+:\d+$)");
    return re;
}

std::string without_client_port(const std::string& name) { return std::regex_replace(name, trailing_client_port(), ""); }

}  // namespace

std::unique_ptr<MidiInputPort> make_rtmidi_input() {
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    std::unique_ptr<RtMidiIn> fallback;
    std::string failures;
    // The first back end that lists a port wins. If none does, the first that could be created is
    // used, so having no device plugged in is not an error; the collected failures are thrown when
    // no back end could be created.
    for (RtMidi::Api api : apis) {
        try {
            auto in = std::make_unique<RtMidiIn>(api);
            in->setErrorCallback(&quiet_error);
            if (in->getPortCount() > 0) return std::make_unique<RtMidiInputPort>(std::move(in));
            if (!fallback) fallback = std::move(in);
        } catch (const RtMidiError& e) {
            failures += (failures.empty() ? "" : "; ") + e.getMessage();
        }
    }
    if (fallback) return std::make_unique<RtMidiInputPort>(std::move(fallback));
    throw std::runtime_error("no MIDI input available: " + failures);
}

std::unique_ptr<MidiInputPort> make_rtmidi_input_for(const std::string& api_name) {
    const RtMidi::Api api = RtMidi::getCompiledApiByName(api_name);
    if (api == RtMidi::UNSPECIFIED) throw std::runtime_error("no MIDI back end named " + api_name);
    try {
        return std::make_unique<RtMidiInputPort>(std::make_unique<RtMidiIn>(api));
    } catch (const RtMidiError& e) {
        // Rethrown as runtime_error, so both makers fail with the same type and callers need not
        // know RtMidi's.
        throw std::runtime_error(e.getMessage());
    }
}

namespace rtmidi {

FootswitchMidiUSB::FootswitchMidiUSB(MidiInputFactory factory) : FootswitchBase("RTMIDI"), factory_(std::move(factory)) {}

FootswitchMidiUSB::~FootswitchMidiUSB() {
    // The monitor goes first because its callback holds this and is not tied to the driver's
    // lifetime.
    stop_port_monitoring();
    connection = nullptr;
    midi_handler.reset();  // closes the port; no callback runs after this
}

std::string FootswitchMidiUSB::device_label(const std::string& port_name) {
    // Without a colon find gives npos and the whole name is the label; "Pedal:Pedal MIDI 1 20:0"
    // gives "Pedal".
    return port_name.substr(0, port_name.find(':'));
}

std::optional<std::size_t> FootswitchMidiUSB::find_port(const std::vector<std::string>& names,
                                                        const std::string& address) {
    auto exact = std::find(names.begin(), names.end(), address);
    if (exact != names.end()) return static_cast<std::size_t>(exact - names.begin());
    // The trailing numbers can differ between connections, so an address ending in 20:0 still
    // finds the same name ending in 24:0. An exact match is tried first, and among equal shortened
    // names the first wins.
    const std::string wanted = without_client_port(address);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (without_client_port(names[i]) == wanted) return i;
    return std::nullopt;
}

std::vector<DeviceRecord> FootswitchMidiUSB::discover_midi() {
    std::vector<DeviceRecord> records;
    try {
        // A separate, temporary port is used for listing, so an open connection is left untouched.
        auto input = factory_();
        for (const auto& name : input->port_names()) records.push_back({device_label(name), name, "MIDI"});
    } catch (const std::exception& e) {
        debug_print("MIDI discovery failed:", e.what());
        return {};
    }
    return records;
}

void FootswitchMidiUSB::start() {
    stop_port_monitoring();
    connection = nullptr;
    midi_handler.reset();
    // The old port is already gone here; the new one opens 0.1 seconds later, and not at all if
    // the driver is destroyed before that.
    schedule_while_alive([this] { connect(); }, 0.1);
}

void FootswitchMidiUSB::_open_connection() {
    try {
        if (!address) throw std::runtime_error("no footswitch address configured");
        midi_handler = factory_();
        const std::vector<std::string> names = midi_handler->port_names();
        const std::optional<std::size_t> index = find_port(names, *address);
        if (!index) throw std::runtime_error("no MIDI input port named " + *address);
        // The callback captures this, which holds because the driver owns the port and destroys it
        // in its own destructor.
        midi_handler->open_port(static_cast<unsigned>(*index),
                                [this](const std::vector<std::uint8_t>& bytes, double dt) { _process_midi(bytes, dt); });
        // Set after open_port has returned without throwing, so a non-null connection means the
        // open succeeded.
        connection = midi_handler.get();
        // The name as listed now, not the configured address, because the monitor compares full
        // names and the trailing numbers may differ.
        opened_port_name_ = names[*index];
        set_hub_button(true);
        connected = true;
        // A success ends silent mode, so the next failure shows its error box again.
        silent = false;
        start_port_monitoring();
    } catch (const std::exception& e) {
        connection = nullptr;
        report_open_failure(e.what());
    }
}

void FootswitchMidiUSB::_close_connection() {
    if (!connection) {
        debug_print("not connected");
        return;
    }
    // Stopped before the port closes, so no later check runs for it. This also works when the
    // check itself led here.
    stop_port_monitoring();
    connection->close_port();
}

void FootswitchMidiUSB::start_port_monitoring() {
    // Cancelling first keeps at most one check running per driver.
    stop_port_monitoring();
    // The dispatcher outlives the driver, so unlike a call tied to guard_ this one must be
    // cancelled before the driver goes.
    monitor_event = Clock::instance().schedule_interval([this] { _monitor_ports(); }, 1.0, footswitch_dispatcher());
}

void FootswitchMidiUSB::stop_port_monitoring() {
    if (monitor_event) monitor_event.cancel();
}

void FootswitchMidiUSB::_monitor_ports() {
    if (!midi_handler) return;
    bool present = false;
    // A failed query leaves present false and is treated like a missing port.
    try {
        const auto names = midi_handler->port_names();
        present = std::find(names.begin(), names.end(), opened_port_name_) != names.end();
    } catch (const std::exception& e) {
        debug_print("MIDI port check failed:", e.what());
    }
    if (present) return;
    debug_print("Connected footswitch disconnected");
    _device_disconnected_handler();
}

void FootswitchMidiUSB::_device_disconnected_handler() { disconnect(); }

void FootswitchMidiUSB::_process_midi(const std::vector<std::uint8_t>& message, double /*delta_time*/) {
    // No message is dropped for its time stamp: RtMidi gives the first message after opening, and
    // any message in the same cycle as the one before, a delta of 0.
    try {
        // Runs in RtMidi's callback, so exceptions are stopped here and do not travel into the
        // library. Bytes that decode to nothing are dropped.
        if (auto decoded = process_midi_bytes_to_message(message)) route_midi_message(*decoded);
    } catch (const std::exception& e) {
        debug_print("footswitch message failed:", e.what());
    }
}

}  // namespace rtmidi
}  // namespace rvx
