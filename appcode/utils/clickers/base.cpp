/*
 * Holds what the click engines share: the step-by-step set_song, the report of a click to the
 * visual clicker, the output error box, sample loading through a replaceable reader, and the
 * lookup of the chosen sample set. The reader is one process-wide value behind g_reader_mutex,
 * empty until one is installed.
 */
#include "appcode/utils/clickers/base.h"

#include <stdexcept>
#include <utility>

#include "appcode/utils/clickers/visual.h"
#include "appcode/utils/file_tools.h"
#include "appcode/utils/main_app.h"
#include "kivy_translate/kvtranslate.h"

namespace rvx {
namespace {
std::mutex g_reader_mutex;
RytmoClickerBase::SampleReader g_reader;
}  // namespace

void RytmoClickerBase::set_song(int bpm, const std::vector<int>& clicks_params, int division) {
    set_bpm(bpm);
    set_clicks(clicks_params);
    set_division(division);
}

void RytmoClickerBase::visual_clicker_update(int count, int strength) noexcept {
    try {
        MainApp* app = MainApp::get_running_app();
        if (!app) return;
        // The local shared_ptr keeps the visual clicker alive through update(), even if the
        // application drops its own meanwhile.
        if (std::shared_ptr<VisualClicker> visual = app->visual_clicker()) visual->update(count, strength);
    } catch (...) {
        // A report must never unwind into the engine's thread.
    }
}

void RytmoClickerBase::show_output_error() {
    if (MainApp* app = MainApp::get_running_app())
        app->show_error(Trans::_("The click cannot play: the audio output is not available"));
}

RytmoClickerBase::SampleReader RytmoClickerBase::exchange_sample_reader(SampleReader reader) {
    std::lock_guard<std::mutex> lock(g_reader_mutex);
    // Hands back the previous reader, so the caller can restore it.
    return std::exchange(g_reader, std::move(reader));
}

std::vector<float> RytmoClickerBase::read_samples(const std::string& path) {
    SampleReader reader;
    {
        std::lock_guard<std::mutex> lock(g_reader_mutex);
        // Copied under the lock and called after it, so slow file reading holds up no other
        // thread.
        reader = g_reader;
    }
    return reader ? reader(path) : read_float32_wav(path);
}

std::string RytmoClickerBase::chosen_sample_name(const MainApp& app) {
    const Json& prefs = app.audio_preferences;
    if (prefs.is_object()) {
        auto it = prefs.find("sample_name");
        if (it != prefs.end() && it->is_string()) return it->get<std::string>();
    }
    throw std::runtime_error("no click sound set chosen (audio_preferences has no sample_name)");
}

}  // namespace rvx
