/*
 * Drives one native engine through its module's operations table. initialise() makes or takes over
 * the engine, starts its audio, sets the click callback and hands over the sounds; start() then
 * sends pattern, tempo and division before playback, and destroy() gives the engine back. Public
 * operations hold the mutex, which is recursive because start() calls setters that lock again; the
 * private helpers rely on their caller's lock. Numbers are range-checked on the way to the module.
 */
#include "appcode/utils/clickers/native.h"

#include <limits>
#include <stdexcept>

#include "appcode/const.h"
#include "appcode/utils/clickers/prestart.h"
#include "appcode/utils/main_app.h"

namespace rvx {
namespace {
// Runs on the module's reporting thread; nothing may escape into the module.
void click_trampoline(void* /*user*/, uint8_t position, uint8_t strength) {
    RytmoClickerBase::visual_clicker_update(position, strength);
}

// Throws instead of wrapping: a plain cast to uint8_t would turn 300 into 44. The long long
// parameter holds any int, so negative values are caught too.
template <typename T>
T narrow_arg(long long value, const char* operation) {
    if (value < 0 || value > static_cast<long long>(std::numeric_limits<T>::max()))
        throw std::invalid_argument(std::string(operation) + ": " + std::to_string(value) + " does not fit an unsigned " +
                                    std::to_string(sizeof(T) * 8) + "-bit value");
    return static_cast<T>(value);
}

std::vector<uint8_t> narrow_pattern(const std::vector<int>& clicks) {
    std::vector<uint8_t> out;
    out.reserve(clicks.size());
    for (int strength : clicks) out.push_back(narrow_arg<uint8_t>(strength, "setClicks"));
    return out;
}

const std::string kEquals(52, '=');
}  // namespace

// Engines keep a reference to their description, not a copy, so these objects must outlive them.
const NativeBackendInfo PORTAUDIO_MODULE{"PortAudio Rytmoclicker", "rytmoclicker_pa",
                                         "============ no rytmoclicker_pa module ============"};
const NativeBackendInfo AAUDIO_MODULE{"AAUDIO Rytmoclicker", "rytmoclicker_aaudio",
                                      "============ no rytmoclicker_aaudio module ============"};
const NativeBackendInfo APPLE_MODULE{"IOS Rytmoclicker", "rytmoclicker_apple",
                                     "=========== no rytmoclicker_apple module ==========="};

const RytmoclickerApi* load_backend_module(const NativeBackendInfo& backend) {
    try {
        return ClickerModules::load(backend.module);
    } catch (const BackendLoadError& e) {
        print_line(kEquals);
        print_line(backend.banner);
        print_line(kEquals);
        print_line(e.what());
        // Passes the same exception on, so create() ends before it makes or touches an engine.
        throw;
    }
}

// Takes no lock: no other thread may still be using the engine when its last owner lets go.
RytmoClickerNative::~RytmoClickerNative() {
    // The application destroys first; this only keeps a forgotten stream from outliving us.
    if (ClickerAudio) {
        ClickerAudio->api->destroyAudio(ClickerAudio->engine);
        ClickerAudio->api->release(ClickerAudio->engine);
    }
    debug_print(info_.name + "  DESTROYED");
}

// The order matters: app supplies the debug flag and the sample name, and the sounds need an
// engine. When no engine could be made, _load_backend() only prints the reason, and handing over
// the first sound then throws from native().
void RytmoClickerNative::initialise(const RytmoclickerApi* clicker_class) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    clicker_class_ = clicker_class;
    debug_print(info_.name + " ON");
    app = MainApp::get_running_app();
    if (!app) throw std::runtime_error(info_.name + " needs a running application");
    _load_backend();
    _pass_audiofiles_to_backend();
}

void RytmoClickerNative::_load_backend() {
    // An earlier failed start no longer counts; the next start() judges the output afresh.
    output_ok_ = true;
    if (ClickerAudio) {  // not destroyed before this initialisation: free the old one first
        ClickerAudio->api->destroyAudio(ClickerAudio->engine);
        ClickerAudio->api->release(ClickerAudio->engine);
        ClickerAudio.reset();
    }
    try {
        // The engine whose audio start ran ahead on main's worker, else a new one.
        const std::optional<AudioPrestart::Engine> prepared = AudioPrestart::take(clicker_class_);
        void* engine = prepared ? prepared->engine : clicker_class_->create();
        if (!engine) throw std::runtime_error("the module created no engine");
        // Stored before the audio starts, so from here on destroy() or the destructor gives the
        // engine back.
        ClickerAudio = NativeEngine{clicker_class_, engine};
        clicker_class_->initializeAudio(engine, app->debug ? 1 : 0);
        // The user pointer stays null because the trampoline calls a static function and needs no
        // engine.
        clicker_class_->setCallback(engine, &click_trampoline, nullptr);
    } catch (const std::exception& e) {
        print_line(std::string("cannot load backend ") + e.what());
    }
}

void RytmoClickerNative::_pass_audiofiles_to_backend() {
    for (const auto& [sound_id, path_template] : SOUND_TABLE()) {
        std::vector<float> samples = _load_float32_from_wave_file(path_template);
        const NativeEngine& n = native("assignFloatAudio");
        // samples dies at the end of each round, so the module must be done with the buffer when
        // the call returns. An id above 255 throws.
        n.api->assignFloatAudio(n.engine, narrow_arg<uint8_t>(sound_id, "assignFloatAudio"), samples.data(),
                                samples.size());
    }
}

std::vector<float> RytmoClickerNative::_load_float32_from_wave_file(const std::string& file_path) {
    std::string path = file_path;
    // The template must contain "{}": without it find() returns npos and replace() throws
    // std::out_of_range. For example, "a/{}.wav" with the name "wood" becomes "a/wood.wav".
    path.replace(path.find("{}"), 2, chosen_sample_name(*app));
    return read_samples(path);
}

// The caller must hold the lock, and the reference is good only until ClickerAudio is reset. The
// operation name serves the error text alone.
const RytmoClickerNative::NativeEngine& RytmoClickerNative::native(const char* operation) const {
    if (!ClickerAudio) throw std::logic_error(info_.name + " has no native engine for " + operation);
    return *ClickerAudio;
}

bool RytmoClickerNative::has_native_engine() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return ClickerAudio.has_value();
}

bool RytmoClickerNative::output_ok() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return output_ok_;
}

// Settings go in before playback so that the first click already follows them. Each setter sends
// its value at once: with bpm 70000 the new pattern has reached the module before set_bpm()
// throws, and playback is not started.
void RytmoClickerNative::start(int bpm, const std::vector<int>& clicks_params, int division) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    debug_print(info_.name + " starting");
    reopen_closed_output();
    set_clicks(clicks_params);
    set_bpm(bpm);
    set_division(division);
    const NativeEngine& n = native("startMetronome");
    n.api->startMetronome(n.engine);
    check_stream_after_start();
}

void RytmoClickerNative::reopen_closed_output() {
    // streamOpen is optional in the table; a module without it cannot tell, so its output is left
    // as it is.
    if (!ClickerAudio || !ClickerAudio->api->streamOpen) return;
    const NativeEngine& n = *ClickerAudio;
    if (n.api->streamOpen(n.engine)) return;
    // An output that appeared since (a sound server started, an interface plugged in) is found only
    // by a new initialisation: the module starts its audio library over, keeping sounds and callback.
    debug_print(info_.name + " opening the audio output again");
    const MainApp* running_app = MainApp::get_running_app();
    // With no application running any more, debug is simply off.
    n.api->initializeAudio(n.engine, running_app && running_app->debug ? 1 : 0);
}

// Runs right after native() succeeded in start(), so ClickerAudio has a value here. A check the
// module does not offer counts as passed; an open stream that is not running still makes
// output_ok_ false.
void RytmoClickerNative::check_stream_after_start() {
    const NativeEngine& n = *ClickerAudio;
    const bool open = !n.api->streamOpen || n.api->streamOpen(n.engine);
    const bool running = !n.api->streamRunning || n.api->streamRunning(n.engine);
    output_ok_ = open && running;
    if (output_ok_) return;
    debug_print(info_.name + (open ? " output stream did not start" : " has no output stream"));
    show_output_error();
}

void RytmoClickerNative::stop() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const NativeEngine& n = native("stopMetronome");
    n.api->stopMetronome(n.engine);
    debug_print(info_.name + " stopped");
}

void RytmoClickerNative::set_bpm(int value) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Accepts 0 to 65535. The check comes before the engine lookup, so a bad value is reported
    // even when there is no engine.
    const uint16_t bpm = narrow_arg<uint16_t>(value, "setBPM");
    const NativeEngine& n = native("setBPM");
    n.api->setBPM(n.engine, bpm);
}

void RytmoClickerNative::set_clicks(const std::vector<int>& clicks_params) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const std::vector<uint8_t> pattern = narrow_pattern(clicks_params);  // the module copies it too
    const NativeEngine& n = native("setClicks");
    n.api->setClicks(n.engine, pattern.data(), pattern.size());
}

void RytmoClickerNative::set_division(int division) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const uint8_t d = narrow_arg<uint8_t>(division, "setDivision");
    const NativeEngine& n = native("setDivision");
    n.api->setDivision(n.engine, d);
}

// All three values are converted before the module is called, so a bad one changes nothing:
// division 256 throws while the old tempo and pattern stay in force.
void RytmoClickerNative::set_song(int bpm, const std::vector<int>& clicks_params, int division) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const uint16_t b = narrow_arg<uint16_t>(bpm, "setBPM");
    const std::vector<uint8_t> pattern = narrow_pattern(clicks_params);
    const uint8_t d = narrow_arg<uint8_t>(division, "setDivision");
    const NativeEngine& n = native("setSong");
    n.api->setSong(n.engine, b, pattern.data(), pattern.size(), d);
}

void RytmoClickerNative::destroy() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const NativeEngine n = native("destroyAudio");
    n.api->destroyAudio(n.engine);
    n.api->release(n.engine);
    // From here native() throws, so a second destroy() is a logic_error, and the destructor finds
    // nothing left to release.
    ClickerAudio.reset();
}

}  // namespace rvx
