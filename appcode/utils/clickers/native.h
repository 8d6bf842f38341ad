#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "appcode/utils/clickers/base.h"
#include "appcode/utils/clickers/modules.h"
#include "appcode/utils/misc.h"
#include "rytmoclicker_api.h"

namespace rvx {

// A native click module: the library an engine drives and how the engine names itself.
struct NativeBackendInfo {
    std::string name;    // first word of every debug line
    std::string module;  // library name, loaded from ClickerModules' folder
    std::string banner;  // line printed between the equals lines when the module is missing
};

// The modules of the platforms: PortAudio (desktops and the kiosk device), Android AAudio, iOS.
extern const NativeBackendInfo PORTAUDIO_MODULE;
extern const NativeBackendInfo AAUDIO_MODULE;
extern const NativeBackendInfo APPLE_MODULE;

// Loads the backend's module; on failure prints the missing-module banner and rethrows.
const RytmoclickerApi* load_backend_module(const NativeBackendInfo& backend);

// An engine that owns one native engine object of a loaded click module.
class RytmoClickerNative : public RytmoClickerBase {
public:
    ~RytmoClickerNative() override;
    const std::string& name() const override { return info_.name; }

    void start(int bpm, const std::vector<int>& clicks_params, int division) override;
    void stop() override;
    void destroy() override;
    void set_bpm(int value) override;
    void set_clicks(const std::vector<int>& clicks_params) override;
    void set_division(int division) override;
    // One operation of the module, so the audio output never plays a part of the change.
    void set_song(int bpm, const std::vector<int>& clicks_params, int division) override;

    bool has_native_engine() const;
    // False when the module said, after the last start, that the output stream is not open or not
    // playing; that start showed the error. Every start first opens an output that is not open.
    bool output_ok() const override;

protected:
    explicit RytmoClickerNative(const NativeBackendInfo& info) : info_(info) {}
    // (Re)initialises this engine on the module's operations: a new native engine and the sounds.
    void initialise(const RytmoclickerApi* clicker_class);

private:
    struct NativeEngine {
        const RytmoclickerApi* api;
        void* engine;
    };

    void _load_backend();
    void _pass_audiofiles_to_backend();
    std::vector<float> _load_float32_from_wave_file(const std::string& file_path);
    void reopen_closed_output();
    void check_stream_after_start();
    const NativeEngine& native(const char* operation) const;

    const NativeBackendInfo& info_;
    const RytmoclickerApi* clicker_class_ = nullptr;
    MainApp* app = nullptr;
    std::optional<NativeEngine> ClickerAudio;
    bool output_ok_ = true;
    mutable std::recursive_mutex mutex_;  // footswitch (MIDI thread) and GUI may drive one engine
};

// The engine of one module, given the module's description; each module has its own live instance.
template <const NativeBackendInfo& Module>
class RytmoClickerModule final : public RytmoClickerNative {
public:
    struct Token {};
    explicit RytmoClickerModule(Token) : RytmoClickerNative(Module) {}

    static const NativeBackendInfo& backend() { return Module; }
    // Loads the module on first use (banner and BackendLoadError when missing), then returns the live
    // engine of this module, initialised again, or a new one.
    static std::shared_ptr<RytmoClickerModule> create() {
        static InstanceSlot<RytmoClickerModule> slot;
        const RytmoclickerApi* api = load_backend_module(Module);
        auto [engine, live] = slot.get_or_make([] { return std::make_shared<RytmoClickerModule>(Token{}); });
        if (live) debug_print(Module.name + " already initialized");
        engine->initialise(api);
        return engine;
    }
};

using RytmoClickerPA = RytmoClickerModule<PORTAUDIO_MODULE>;
using RytmoClickerAAUDIO = RytmoClickerModule<AAUDIO_MODULE>;
using RytmoClickerIos = RytmoClickerModule<APPLE_MODULE>;  // every pattern is handed over as a copy

}  // namespace rvx
