#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "appcode/utils/clickers/modules.h"
#include "appcode/utils/misc.h"
#include "rytmoclicker_api.h"

namespace rvx {

class MainApp;

// The click engine interface every engine offers; MainApp.AudioClickerClass holds one.
class RytmoClickerBase {
public:
    virtual ~RytmoClickerBase() = default;
    virtual const std::string& name() const = 0;

    virtual void start(int bpm, const std::vector<int>& clicks_params, int division) = 0;
    virtual void stop() = 0;
    virtual void destroy() = 0;
    virtual void set_bpm(int value) = 0;
    virtual void set_clicks(const std::vector<int>& clicks_params) = 0;
    virtual void set_division(int division) = 0;

    // The per-click report: passes the click to the application's visual clicker, when there is
    // one. Called on an engine's thread; never throws.
    static void visual_clicker_update(int count, int strength) noexcept;

    // Reads the samples of one sound file; read_float32_wav unless a test installs another.
    using SampleReader = std::function<std::vector<float>(const std::string& path)>;
    static void set_sample_reader(SampleReader reader);  // nullptr restores read_float32_wav
    static std::vector<float> read_samples(const std::string& path);

    // The sample set of the application's audio_preferences; throws when none is chosen.
    static std::string chosen_sample_name(const MainApp& app);
};

// Which native module an engine drives and how it names itself.
struct NativeBackendInfo {
    std::string name;    // first word of every debug line
    std::string module;  // library name, loaded from ClickerModules' folder
    std::string banner;  // line printed between the equals lines when the module is missing
};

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

    bool has_native_engine() const;
    // False once the module says the output stream is not open or not playing after a start.
    bool output_ok() const;

protected:
    explicit RytmoClickerNative(const NativeBackendInfo& info) : info_(info) {}

    // The live engine of class C, made when none is alive, then initialised (again).
    template <class C>
    static std::shared_ptr<C> create_engine();

private:
    struct NativeEngine {
        const RytmoclickerApi* api;
        void* engine;
    };

    void initialise(const RytmoclickerApi* clicker_class);
    void _load_backend();
    void _pass_audiofiles_to_backend();
    std::vector<float> _load_float32_from_wave_file(const std::string& file_path);
    void check_stream_after_start();
    const NativeEngine& native(const char* operation) const;

    const NativeBackendInfo& info_;
    const RytmoclickerApi* clicker_class_ = nullptr;
    MainApp* app = nullptr;
    std::optional<NativeEngine> ClickerAudio;
    bool output_ok_ = true;
    bool stream_failure_reported_ = false;
    mutable std::recursive_mutex mutex_;  // footswitch (MIDI thread) and GUI may drive one engine
};

template <class C>
std::shared_ptr<C> RytmoClickerNative::create_engine() {
    const RytmoclickerApi* api = load_backend_module(C::backend());
    static std::mutex slot_mutex;
    static std::weak_ptr<C> _instance;  // this class's own slot
    std::shared_ptr<C> engine;
    {
        std::lock_guard<std::mutex> lock(slot_mutex);
        engine = _instance.lock();
        if (engine) {
            debug_print(C::backend().name + " already initialized");
        } else {
            engine = std::make_shared<C>(typename C::Token{});
            _instance = engine;
        }
    }
    engine->initialise(api);
    return engine;
}

}  // namespace rvx
