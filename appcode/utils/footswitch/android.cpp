#include "appcode/utils/footswitch/android.h"

#include <stdexcept>
#include <utility>

#include "appcode/utils/main_app.h"
#include "appcode/utils/misc.h"

namespace rvx {
namespace {

std::mutex g_provider_mutex;
MIDIBridge::Provider g_provider;

std::string byte_list(const std::vector<std::uint8_t>& bytes) {
    std::string out = "[";
    for (std::size_t i = 0; i < bytes.size(); ++i) out += (i ? ", " : "") + std::to_string(bytes[i]);
    return out + "]";
}

std::string text_of(const MidiDeviceDescription& description, const char* key) {
    auto it = description.find(key);
    return it == description.end() ? "None" : it->second;
}

}  // namespace

// The provider is copied under the lock and called after its release, so a provider may itself use
// exchange_provider() without deadlock.
std::shared_ptr<MIDIBridge> MIDIBridge::getInstance(bool debug) {
    Provider provider;
    {
        std::lock_guard<std::mutex> lock(g_provider_mutex);
        provider = g_provider;
    }
    if (provider) return provider(debug);
    static const auto stand_in = std::make_shared<MIDIBridgeStandIn>();
    return stand_in;
}

MIDIBridge::Provider MIDIBridge::exchange_provider(Provider provider) {
    std::lock_guard<std::mutex> lock(g_provider_mutex);
    return std::exchange(g_provider, std::move(provider));
}

AndroidMidiListener::AndroidMidiListener(MidiCallback midi_callback, DeviceCallback connected_callback,
                                         DeviceCallback disconnected_callback)
    : midi_callback_(std::move(midi_callback)),
      connected_callback_(std::move(connected_callback)),
      disconnected_callback_(std::move(disconnected_callback)) {}

void AndroidMidiListener::onMidiMessageReceived(const std::vector<std::int8_t>& message) {
    // The host holds bytes signed; the cast takes each modulo 256.
    std::vector<std::uint8_t> bytes(message.size());
    // A byte held as -112 becomes -112 + 256 = 144.
    for (std::size_t i = 0; i < message.size(); ++i) bytes[i] = static_cast<std::uint8_t>(message[i]);
    debug_print("Received midi from android", byte_list(bytes));
    // The lock is held while the callback runs, so detach() on another thread waits for it. A
    // callback must not call detach() itself: the mutex is not recursive.
    std::lock_guard<std::mutex> lock(mutex_);
    if (midi_callback_) midi_callback_(bytes);
}

void AndroidMidiListener::onMidiDeviceConnected(const std::string& deviceName) {
    debug_print("Device connected:", deviceName);
    std::lock_guard<std::mutex> lock(mutex_);
    if (connected_callback_) connected_callback_(deviceName);
}

void AndroidMidiListener::onMidiDeviceDisconnected(const std::string& deviceName) {
    debug_print("Device disconnected:", deviceName);
    std::lock_guard<std::mutex> lock(mutex_);
    if (disconnected_callback_) disconnected_callback_(deviceName);
}

// Once this returns, no callback is running or will start, so what the callbacks captured may be
// destroyed.
void AndroidMidiListener::detach() {
    std::lock_guard<std::mutex> lock(mutex_);
    midi_callback_ = nullptr;
    connected_callback_ = nullptr;
    disconnected_callback_ = nullptr;
}

namespace android {

FootswitchMidiUSB::~FootswitchMidiUSB() {
    if (callback_class) callback_class->detach();
}

std::vector<DeviceRecord> FootswitchMidiUSB::discover_midi() {
    std::vector<DeviceRecord> records;
    try {
        auto bridge = MIDIBridge::getInstance(false);
        if (!bridge) throw std::runtime_error("no MIDI bridge");
        const auto found = bridge->discoverDevices();
        if (!found) return records;
        for (const auto& description : *found) {
            const std::string name = text_of(description, "name");
            // A device "Pad" with inputs "1" and outputs "2" is shown as "Pad (1, 2)"; a missing
            // entry reads "None".
            records.push_back({name + " (" + text_of(description, "inputs") + ", " + text_of(description, "outputs") + ")",
                               name, "MIDI"});
        }
    } catch (const std::exception& e) {
        debug_print("MIDI discovery failed:", e.what());
        return {};
    }
    return records;
}

void FootswitchMidiUSB::start() {
    midi_handler.reset();
    schedule_while_alive([this] { connect(); }, 0.1);
}

void FootswitchMidiUSB::_open_connection() {
    try {
        auto listener = std::make_shared<AndroidMidiListener>(
            [this](const std::vector<std::uint8_t>& message) { _process_midi(message); },
            [this](const std::string& device) { _device_connected_handler(device); },
            [this](const std::string& device) { _device_disconnected_handler(device); });
        // The callbacks hold a bare this; silencing the old listener first keeps a bridge that
        // still has it from reaching this object through it.
        if (callback_class) callback_class->detach();
        callback_class = listener;
        midi_handler = MIDIBridge::getInstance(app ? app->debug : false);
        if (!midi_handler) throw std::runtime_error("no MIDI bridge");
        midi_handler->setCallback(callback_class);
        // address is tested first, since an empty one must not be dereferenced; it counts as a
        // failed opening.
        connection = address && midi_handler->openMidiDevice(*address);
        if (!connection) throw std::runtime_error("No device connected");
        set_hub_button(true);
        connected = true;
        silent = false;
    } catch (const std::exception& e) {
        connection = false;
        report_open_failure(e.what());
    }
}

void FootswitchMidiUSB::_close_connection() {
    if (!connection) return;
    try {
        midi_handler->closeMidiDevice();
    } catch (const std::exception& e) {
        debug_print("closing the MIDI device failed:", e.what());
    }
    // Reached also when closing threw: the connection counts as closed either way.
    midi_handler.reset();
    connection = false;
    connected = false;
}

void FootswitchMidiUSB::_process_midi(const std::vector<std::uint8_t>& message) {
    // Exceptions stop here, so they do not travel through the listener into the code that
    // delivered the message.
    try {
        if (auto decoded = process_midi_bytes_to_message(message)) route_midi_message(*decoded);
    } catch (const std::exception& e) {
        debug_print("footswitch message failed:", e.what());
    }
}

void FootswitchMidiUSB::_device_connected_handler(const std::string& /*device*/) {}

void FootswitchMidiUSB::_device_disconnected_handler(const std::string& device) {
    // Runs inside the listener's callback with its mutex held, so disconnect() is posted instead
    // of called directly. Other devices are ignored.
    if (address && device == *address) post_while_alive([this] { disconnect(); });
}

}  // namespace android
}  // namespace rvx
