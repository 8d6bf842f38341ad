#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "appcode/utils/footswitch/base.h"
#include "appcode/utils/scoped_hook.h"

namespace rvx {

// The Android host application's MIDI side, as the driver uses it. The host application installs
// its bridge with a MIDIBridge::ScopedProvider it keeps; elsewhere a stand-in reports no devices.

// Listener the bridge calls on a thread of its own.
class HostMidiReceiver {
public:
    virtual ~HostMidiReceiver() = default;
    virtual void onMidiMessageReceived(const std::vector<std::int8_t>& message) = 0;
    virtual void onMidiDeviceConnected(const std::string& deviceName) = 0;
    virtual void onMidiDeviceDisconnected(const std::string& deviceName) = 0;
};

// One device as the bridge describes it; keys "name", "inputs", "outputs" with their text forms.
using MidiDeviceDescription = std::map<std::string, std::string>;

class MIDIBridge {
public:
    virtual ~MIDIBridge() = default;
    // nullopt or an empty list when there are no devices.
    virtual std::optional<std::vector<MidiDeviceDescription>> discoverDevices() = 0;
    // The latest listener replaces any earlier one.
    virtual void setCallback(std::shared_ptr<HostMidiReceiver> listener) = 0;
    // True when the device is open and delivers its messages to the listener.
    virtual bool openMidiDevice(const std::string& name) = 0;
    virtual void closeMidiDevice() = 0;

    using Provider = std::function<std::shared_ptr<MIDIBridge>(bool debug)>;
    static std::shared_ptr<MIDIBridge> getInstance(bool debug);

private:
    static Provider exchange_provider(Provider provider);

public:
    // Installs the host's bridge while alive; an empty provider means the stand-in.
    using ScopedProvider = ScopedHook<Provider, &MIDIBridge::exchange_provider>;
};

using ScopedMidiBridgeProvider = MIDIBridge::ScopedProvider;

// The bridge where no Android host exists: no devices, and opening fails.
class MIDIBridgeStandIn : public MIDIBridge {
public:
    std::optional<std::vector<MidiDeviceDescription>> discoverDevices() override { return std::nullopt; }
    void setCallback(std::shared_ptr<HostMidiReceiver>) override {}
    bool openMidiDevice(const std::string&) override { return false; }
    void closeMidiDevice() override {}
};

// The driver's listener: forwards the bridge's calls to the three callbacks it was made with,
// until the owning driver detaches it.
class AndroidMidiListener : public HostMidiReceiver {
public:
    using MidiCallback = std::function<void(const std::vector<std::uint8_t>&)>;
    using DeviceCallback = std::function<void(const std::string&)>;
    AndroidMidiListener(MidiCallback midi_callback, DeviceCallback connected_callback,
                        DeviceCallback disconnected_callback);

    void onMidiMessageReceived(const std::vector<std::int8_t>& message) override;
    void onMidiDeviceConnected(const std::string& deviceName) override;
    void onMidiDeviceDisconnected(const std::string& deviceName) override;

    // No callback runs after this returns; a call in progress is waited for. The bridge may keep
    // the listener and call it later: such calls then do nothing.
    void detach();

private:
    std::mutex mutex_;
    MidiCallback midi_callback_;
    DeviceCallback connected_callback_;
    DeviceCallback disconnected_callback_;
};

namespace android {

// The footswitch driver of Android: a MIDI device opened by name through the host's bridge.
class FootswitchMidiUSB : public DiscoverDeviceMixin, public FootswitchBase {
public:
    FootswitchMidiUSB() = default;
    ~FootswitchMidiUSB() override;

    std::shared_ptr<AndroidMidiListener> callback_class;
    std::shared_ptr<MIDIBridge> midi_handler;
    bool connection = false;  // what openMidiDevice returned

    void start() override;
    bool has_connection() const override { return connection; }
    std::vector<DeviceRecord> discover_midi() override;
    // Bridge thread.
    void _process_midi(const std::vector<std::uint8_t>& message);
    void _device_connected_handler(const std::string& device);
    void _device_disconnected_handler(const std::string& device);

protected:
    std::vector<DeviceRecord> _discover_devices() override { return discover_all(); }
    void _open_connection() override;
    void _close_connection() override;
};

}  // namespace android
}  // namespace rvx
