/*
 * Turns received footswitch messages into calls of the current tab's handlers, and supplies the
 * connect, disconnect and discovery steps the drivers share. A decoded message enters at
 * route_midi_message; unless the mapping capture takes it, parse_commands queues it to one
 * dispatcher object, run_commands picks the parser by source, and run_handlers looks the function
 * up in the tab. connect() fills app and address before it calls the driver's _open_connection,
 * which depends on them. The MIDI mapping is read anew for each message, so a changed mapping
 * applies to the next press.
 */
#include "appcode/utils/footswitch/base.h"

#include <QCoreApplication>
#include <QObject>
#include <QWidget>
#include <sstream>
#include <stdexcept>

#include "appcode/utils/clock.h"
#include "appcode/utils/decorators.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/misc.h"
#include "appcode/utils/footswitch/mapping_codes.h"
#include "appcode/utils/tab_protocol.h"
#include "kivy_translate/kvtranslate.h"

namespace rvx {
namespace {

std::string text_or_none(const std::optional<std::string>& value) { return value ? *value : "None"; }

// A string member of the settings object, nullopt when absent, null or not a string.
std::optional<std::string> settings_text(const Json& settings, const char* key) {
    if (!settings.is_object()) return std::nullopt;
    auto it = settings.find(key);
    if (it == settings.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// A failure of steps that look up or run a tab's handler.
struct DispatchError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void run_handlers(const std::string& function, const std::string& state) {
    MainApp* app = MainApp::get_running_app();
    // The tab is the one on show when the queued call runs, which need not be the one shown at the
    // press.
    QWidget* tab = app ? app->current_tab() : nullptr;
    if (!tab) throw DispatchError("no current tab");
    auto* driven = dynamic_cast<TabFootswitchDriven*>(tab);
    if (!driven) throw DispatchError("current tab has no command_mapping");
    const CommandMapping& mapping = driven->command_mapping();
    auto fn_it = mapping.find(function);
    if (fn_it == mapping.end()) throw DispatchError("no function '" + function + "' in command_mapping");
    const CommandHandlers& handlers = fn_it->second;
    auto take = [&](const std::string& s) {
        auto it = handlers.find(s);
        if (it == handlers.end() || !it->second)
            throw DispatchError("no handler '" + s + "' for function '" + function + "'");
        return it->second;  // a copy: a handler may rebuild the table
    };
    // Both handlers of a tap are fetched before either runs: a missing "stop" throws with nothing
    // started, and a "start" that rebuilds the table cannot spoil the second call.
    std::vector<std::function<void()>> calls;
    if (state == "tap") {
        calls.push_back(take("start"));
        calls.push_back(take("stop"));
    } else {
        calls.push_back(take(state));
    }
    for (auto& call : calls) call();
}

}  // namespace

Json DeviceRecord::to_json() const {
    Json out = Json::object();
    out["label"] = label;
    out["address"] = address;
    out["connection"] = connection;
    return out;
}

QObject* footswitch_dispatcher() {
    // Never deleted: late posts from a MIDI thread at exit must find a live receiver.
    static QObject* dispatcher = [] {
        auto* obj = new QObject;
        obj->setObjectName(QStringLiteral("footswitch_dispatcher"));
        // The first caller may be on another thread; moving the object to the application's thread
        // makes the calls queued to it run there.
        if (auto* core = QCoreApplication::instance()) obj->moveToThread(core->thread());
        return obj;
    }();
    return dispatcher;
}

FootswitchBase::FootswitchBase(std::string name) : NAME(std::move(name)) {
    footswitch_dispatcher();  // made on the main thread, before any MIDI thread posts to it
    debug_print("FS NAME", NAME);
}

FootswitchBase::~FootswitchBase() = default;

// A driver must override this: the base version, like those of discovery and closing, throws
// logic_error when called. Closing is reached from disconnect() just when has_connection() is
// true, and the base answers false.
void FootswitchBase::start() { throw std::logic_error("FootswitchBase::start is not implemented"); }

std::vector<DeviceRecord> FootswitchBase::_discover_devices() {
    throw std::logic_error("FootswitchBase::_discover_devices is not implemented");
}

void FootswitchBase::_close_connection() {
    throw std::logic_error("FootswitchBase::_close_connection is not implemented");
}

void FootswitchBase::connect() {
    app = MainApp::get_running_app();
    // Without an application the empty object leaves address unset, so one from an earlier
    // connect() does not survive.
    const Json settings = app ? app->footswitch_settings : Json::object();
    const std::optional<std::string> connection_kind = settings_text(settings, "connection");
    set_hub_button(std::nullopt);
    address = settings_text(settings, "address");
    debug_print("Called for " + text_or_none(connection_kind) + " footswitch at: " + text_or_none(address));
    _open_connection();
}

void FootswitchBase::disconnect() {
    if (has_connection()) {
        _close_connection();
        print_line("footswitch disconnected");
    } else {
        print_line("no footswitch connected");
    }
    connected = false;
    set_hub_button(false);
}

std::vector<DeviceRecord> FootswitchBase::discover_devices() { return _discover_devices(); }

void FootswitchBase::set_hub_button(std::optional<bool> state) {
    if (!app) return;
    if (auto* button = dynamic_cast<FootswitchIndicator*>(app->footswitch_button.data())) {
        // A failing indicator must not stop the caller: the RtMidi driver calls this inside its
        // own try block, where an escaping exception would count as a failed open.
        try {
            button->set_connected(state);
        } catch (const std::exception& e) {
            debug_print("footswitch button update failed:", e.what());
        }
    }
}

void FootswitchBase::report_open_failure(const std::string& error) {
    if (!silent && app) app->show_error(Trans::_("Cannot connect footswitch"));
    set_hub_button(false);
    debug_print(error);
}

void FootswitchBase::route_midi_message(const RytmoMidiMessage& message) {
    MainApp* running = MainApp::get_running_app();
    // While capture is on, the message is kept for the mapper and not dispatched, so pressing a
    // pedal to map it triggers nothing in the tab.
    if (running && running->capture_midi_note_for_mapper()) {
        running->set_last_captured_midi_message(std::make_shared<const RytmoMidiMessage>(message));
        return;
    }
    parse_commands(message, "midi");
}

void FootswitchBase::schedule_while_alive(std::function<void()> fn, double seconds) {
    // guard_ is destroyed with the driver and takes waiting calls with it, which is what lets fn
    // capture this; a longer-lived context would run it on a dead object.
    Clock::instance().schedule_once(std::move(fn), seconds, guard_.get());
}

void FootswitchBase::post_while_alive(std::function<void()> fn) { run_on_main_thread(guard_.get(), std::move(fn)); }

std::vector<DeviceRecord> DiscoverDeviceMixin::discover_all() {
    // get_only_supported_footswitch is read but filters nothing: no list of supported devices exists.
    (void)get_preference("get_only_supported_footswitch");
    const bool bluetooth = get_preference("enable_bt_footswitch_scan").value_or(false);
    devices.clear();
    for (auto& record : discover_midi()) devices.push_back(std::move(record));
    if (bluetooth)
        for (auto& record : discover_bt()) devices.push_back(std::move(record));
    return devices;
}

std::optional<FootswitchCommand> FootswitchBase::parse_midi_to_command(const RytmoMidiMessage& message) {
    MainApp* running = MainApp::get_running_app();
    const Json* mapping = nullptr;
    if (running && running->footswitch_settings.is_object()) {
        auto it = running->footswitch_settings.find("midi_mapping");
        if (it != running->footswitch_settings.end()) mapping = &*it;
    }
    if (!mapping || !mapping->is_object() || mapping->empty()) {
        debug_print("no midi mapping set");
        return std::nullopt;
    }

    // A control change above 0 is one "tap" (start and stop at once): a pedal that sends nothing
    // on release (trigger) or 0 on its next press (latching) must never leave a hold running.
    // Value 0 is a momentary pedal's release and does nothing, so that pedal acts once per press.
    const bool controller = message.type == "control_change";
    if (controller && message.value <= 0) return std::nullopt;
    // The offset keeps note 7 and controller 7 apart. Controller 7 at value 127 gives code 135 and
    // "tap"; note 60 gives code 60, with "start" at velocity 90 and "stop" at velocity 0.
    const int code = controller ? CONTROLLER_BASE + message.note : message.note;
    const bool pressed = message.type == "note_on" && message.value > 0;
    const std::string state = controller ? "tap" : pressed ? "start" : "stop";

    // Walk the stored order: of two functions with the same code, the later one wins.
    std::optional<std::string> function;
    for (auto it = mapping->begin(); it != mapping->end(); ++it) {
        if (it->is_null()) continue;
        // One unusable entry is skipped with a debug line and the other functions keep working;
        // null just means unmapped and is passed over silently.
        if (!it->is_number_integer()) {
            debug_print("ignoring footswitch mapping with a non-integer code:", it.key(), it->dump());
            continue;
        }
        if (it->get<long long>() == code) function = it.key();
    }
    // A code no function uses still yields a command, but without a function name; run_commands
    // reports and drops it.
    return FootswitchCommand{function, state};
}

std::optional<FootswitchCommand> FootswitchBase::parse_serial_to_command(const std::string& message) {
    // Splitting on whitespace ignores extra blanks: "command play start" gives {"play", "start"},
    // while two or four words give nullopt. The state word is not checked here; an unknown one
    // fails in run_handlers.
    std::istringstream in(message);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    if (words.size() != 3 || words[0] != "command") return std::nullopt;
    return FootswitchCommand{words[1], words[2]};
}

void FootswitchBase::parse_commands(FootswitchMessage message, std::string source) {
    // Always queued, also from the main thread, so a direct call never overtakes posted ones.
    run_on_main_thread(footswitch_dispatcher(), [message = std::move(message), source = std::move(source)] {
        run_commands(message, source);
    });
}

void FootswitchBase::run_commands(const FootswitchMessage& message, const std::string& source) {
    std::optional<FootswitchCommand> command;
    if (source == "midi") {
        // The variant must hold the type that fits the source; get_if gives null on a mismatch, so
        // a wrong pairing is logged and dropped instead of throwing.
        const auto* midi = std::get_if<RytmoMidiMessage>(&message);
        if (!midi) {
            debug_print("footswitch source midi given a text message");
            return;
        }
        command = parse_midi_to_command(*midi);
    } else if (source == "serial") {
        const auto* line = std::get_if<std::string>(&message);
        if (!line) {
            debug_print("footswitch source serial given a MIDI message");
            return;
        }
        command = parse_serial_to_command(*line);
    } else {
        return;
    }
    if (!command) return;

    const auto& [function, state] = *command;
    if (!function || function->empty() || state.empty()) {
        debug_print("cannot parse footswitch command - source: " + source + ", action: " + text_or_none(function) +
                    ", state: " + (state.empty() ? std::string("None") : state));
        return;
    }
    // A failed lookup and a handler's own exception both end here, so one bad press is logged and
    // does not reach the code that runs the queued calls.
    try {
        run_handlers(*function, state);
    } catch (const std::exception& e) {
        print_line(std::string("unexpected error handled: ") + e.what());
    } catch (...) {
        print_line("unexpected error handled: unknown error");
    }
}

}  // namespace rvx
