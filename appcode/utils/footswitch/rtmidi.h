#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appcode/utils/clock.h"
#include "appcode/utils/footswitch/base.h"

namespace rvx {

// One MIDI input object of the desktop MIDI library. The driver makes one per discovery and one per
// connection; tests give the driver a fake.
class MidiInputPort {
public:
    using Callback = std::function<void(const std::vector<std::uint8_t>& bytes, double delta_time)>;
    virtual ~MidiInputPort() = default;
    // Names of the input ports, in the library's order; the position is the index open_port takes.
    virtual std::vector<std::string> port_names() = 0;
    // Opens the port at index; callback then runs on the library's input thread for every message.
    // Throws std::exception when the port cannot be opened.
    virtual void open_port(unsigned index, Callback callback) = 0;
    // Stops delivery and closes the port; closing a closed port does nothing.
    virtual void close_port() = 0;
};
using MidiInputFactory = std::function<std::unique_ptr<MidiInputPort>()>;

// An RtMidi input on the library's default back end: the first compiled API that has input ports,
// else the first that opens. An API that fails to start (no ALSA sequencer) is passed over instead
// of ending the program. Throws std::runtime_error when none opens.
std::unique_ptr<MidiInputPort> make_rtmidi_input();
// An RtMidi input on the named back end ("alsa", "jack", ...). Throws std::runtime_error.
std::unique_ptr<MidiInputPort> make_rtmidi_input_for(const std::string& api_name);

namespace rtmidi {

// The footswitch driver of the desktop and kiosk devices: MIDI input ports through RtMidi.
class FootswitchMidiUSB : public DiscoverDeviceMixin, public FootswitchBase {
public:
    explicit FootswitchMidiUSB(MidiInputFactory factory = make_rtmidi_input);
    ~FootswitchMidiUSB() override;

    std::unique_ptr<MidiInputPort> midi_handler;  // input object of the current connection
    MidiInputPort* connection = nullptr;          // midi_handler once its port is open
    ClockEvent monitor_event;                     // the 1.0 s port check

    void start() override;
    bool has_connection() const override { return connection != nullptr; }
    std::vector<DeviceRecord> discover_midi() override;
    void start_port_monitoring();
    void stop_port_monitoring();
    void _monitor_ports();
    // RtMidi's input thread: one received message and its delta time (not used to drop anything).
    void _process_midi(const std::vector<std::uint8_t>& message, double delta_time);
    void _device_connected_handler() {}
    void _device_disconnected_handler();

    // The port name up to its first ':'; the whole name without one.
    static std::string device_label(const std::string& port_name);
    // Position of the port to open for address: the first exact name, else the first name equal
    // to it once trailing ALSA client:port numbers are removed from both (they change between boots).
    static std::optional<std::size_t> find_port(const std::vector<std::string>& names, const std::string& address);

protected:
    std::vector<DeviceRecord> _discover_devices() override { return discover_all(); }
    void _open_connection() override;
    void _close_connection() override;

private:
    MidiInputFactory factory_;
    std::string opened_port_name_;  // the name actually opened, which the port check looks for
};

}  // namespace rtmidi
}  // namespace rvx
