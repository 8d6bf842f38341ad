#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "appcode/utils/misc.h"
#include "appcode/utils/scoped_hook.h"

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
    // A new song's tempo, pattern and division, which a running click takes together; this default
    // sets them one by one.
    virtual void set_song(int bpm, const std::vector<int>& clicks_params, int division);
    // False when the output did not play at the last start; that start showed the error and the
    // caller stops the engine again. An engine whose output always plays keeps the default.
    virtual bool output_ok() const { return true; }
    // The error box of a click or a sound preview that cannot sound: the audio output is not available.
    static void show_output_error();

    // The per-click report: passes the click to the application's visual clicker, when there is
    // one. Called on an engine's thread; never throws.
    static void visual_clicker_update(int count, int strength) noexcept;

    // Reads the samples of one sound file; read_float32_wav unless a test installs another.
    using SampleReader = std::function<std::vector<float>(const std::string& path)>;
    static std::vector<float> read_samples(const std::string& path);

private:
    static SampleReader exchange_sample_reader(SampleReader reader);

public:
    // Installs a reader while alive; an empty one means read_float32_wav.
    using ScopedSampleReader = ScopedHook<SampleReader, &RytmoClickerBase::exchange_sample_reader>;

    // The sample set of the application's audio_preferences; throws when none is chosen.
    static std::string chosen_sample_name(const MainApp& app);
};

using ScopedSampleReader = RytmoClickerBase::ScopedSampleReader;

// The one live instance of an engine class: while anyone holds it, it is handed out again.
template <class C>
class InstanceSlot {
public:
    // The live instance and true, or a new one from make() and false.
    template <class Make>
    std::pair<std::shared_ptr<C>, bool> get_or_make(Make&& make) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (std::shared_ptr<C> live = instance_.lock()) return {std::move(live), true};
        std::shared_ptr<C> made = make();
        instance_ = made;
        return {std::move(made), false};
    }
    // Empties the slot when it holds instance, so the next get_or_make makes a new one.
    void forget(const C* instance) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (instance_.lock().get() == instance) instance_.reset();
    }

private:
    std::mutex mutex_;
    std::weak_ptr<C> instance_;
};

}  // namespace rvx
