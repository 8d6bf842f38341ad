// The concert tab retunes the running click at once on a song change. Measured here: from a pedal
// note-on on a JACK virtual port (the footswitch's "f_plus") to the audio callback that plays the
// next song's tempo, pattern and division, with the real click library on a private dummy JACK
// server (128 frames a cycle, 2.67 ms) and PortAudio's JACK back end, which renders in the
// server's cycle. A listening client stamps both ends on the server's frame clock: the note-on
// as it arrives, and the first click of the new song in the played audio. The songs are chosen so
// that the change shows at once: from a 2.67 s click (30 BPM in 2t, strength 3) to a 50 ms one
// (300 BPM in 16, strength 1), the sounding long click ends in the first callback that holds the
// new settings, and the new click starts at that callback's first frame.
#include <benchmark/benchmark.h>

#include <rtmidi/RtMidi.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

#include "appcode/models.h"
#include "appcode/queries/setting.h"
#include "appcode/queries/song.h"
#include "appcode/utils/clickers/modules.h"
#include "appcode/utils/clickers/native.h"
#include "appcode/utils/footswitch/rtmidi.h"
#include "appcode/utils/main_app.h"
#include "appcode/views/concert/concert_tab.h"
#include "bench_support.h"
#include "support/jack_listener.h"
#include "support/jack_server.h"

using namespace rvx;
using rvx::bench::percentile;

namespace {

// Runs the main thread's event loop until pred holds or timeout_ms passes.
bool spin_until(const std::function<bool()>& pred, int timeout_ms) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (pred()) loop.quit();
    });
    QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
    poll.start(1);
    if (!pred()) loop.exec();
    return pred();
}

void spin_for(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// 48000 * 60 * 4 / (300 * 16): the new song's click.
constexpr std::uint64_t kShortClick = 2400;

void BM_PedalToNextSongInTheCallback(benchmark::State& state) {
    if (!QLibrary(QStringLiteral(RVX_RYTMOCLICKER_PA_DIR "/rytmoclicker_pa")).load()) {
        state.SkipWithError("the rytmoclicker_pa library is not built beside the program");
        return;
    }
    static rvx::test::JackServer server({.synchronous = true});
    static const bool started = [] {
        if (!server.start()) return false;
        server.export_default_server();
        setenv("JACK_NO_START_SERVER", "1", 1);  // PortAudio's JACK back end joins this server
        return true;
    }();
    if (!started) {
        state.SkipWithError(("jackd could not start: " + server.error()).c_str());
        return;
    }
    const ScopedModuleFolder folder(QStringLiteral(RVX_RYTMOCLICKER_PA_DIR));
    const RytmoClickerBase::ScopedSampleReader samples([](const std::string& path) {
        // 64 samples of the click's strength, so the played audio tells the pattern.
        const float v = path.find("normal") != std::string::npos ? 1 : path.find("accent") != std::string::npos ? 2 : 3;
        return std::vector<float>(64, v);
    });
    QTemporaryDir dir;
    MainApp app;
    app.device = "linux";
    initialize_connection_to_db(dir.path());
    SettingQueries().init_if_empty();
    validate_database();
    const SongQueries songs;
    const auto slow = songs.create_song(Json{{"name", "Slow"}, {"tempo_normal", 30}, {"tempo_concert", 30},
                                             {"count_to", 1}, {"click_order", {3}}, {"division", 3}});
    const auto fast = songs.create_song(Json{{"name", "Fast"}, {"tempo_normal", 300}, {"tempo_concert", 300},
                                             {"count_to", 1}, {"click_order", {1}}, {"division", 16}});
    app.audio_preferences = Json{{"sample_name", "default"}};
    auto engine = RytmoClickerPA::create();
    app.AudioClickerClass = engine;

    rvx::test::JackListener listener(server.name(), "rvx-bench-listener");
    ConcertTabbedPanelItem tab;
    tab.init();
    tab.load_dynamic_playlist({*slow.id, *fast.id});
    app.set_current_tab(&tab);
    bool routed = listener.start();
    for (const std::string& port : listener.audio_sources())
        if (port.rfind("system:", 0) != 0) routed = listener.listen_to_audio(port) && routed;
    app.footswitch_settings = Json::parse(R"({"label": "rvx-bench-pedal", "connection": "MIDI",
        "address": "rvx-bench-pedal:pedal", "midi_mapping": {"f_play": 60, "f_minus": 61, "f_plus": 62}})");
    RtMidiOut pedal(RtMidi::UNIX_JACK, "rvx-bench-pedal");
    pedal.openVirtualPort("pedal");
    routed = routed && listener.listen_to_midi("rvx-bench-pedal:pedal");
    auto driver = std::make_shared<rtmidi::FootswitchMidiUSB>([] { return make_rtmidi_input_for("jack"); });
    driver->start();
    if (!routed || !spin_until([&] { return driver->connected; }, 3000)) {
        state.SkipWithError(routed ? "the driver did not open the virtual port" : "the listener could not join the graph");
        app.AudioClickerClass.reset();
        engine->destroy();
        return;
    }
    auto press = [&](unsigned char note) {
        std::vector<unsigned char> on{0x90, note, 100}, off{0x80, note, 0};
        pedal.sendMessage(&on);
        pedal.sendMessage(&off);
    };
    press(60);  // play
    spin_until([&] { return tab.play() && listener.onset_count() > 0; }, 3000);

    std::mt19937 rng(11);
    std::uniform_int_distribution<int> wait_ms(100, 300);  // the long click sounds longer than the short one
    std::vector<double> latencies_ms;
    int late_strength = 0;
    const double frame_ms = 1000.0 / listener.sample_rate();
    for (auto _ : state) {
        press(61);  // back to the slow song
        if (!spin_until([&] { return tab.current_song_index() == 0; }, 1000)) {
            state.SkipWithError("the pedal did not step back");
            break;
        }
        spin_for(wait_ms(rng));
        const std::size_t notes_before = listener.note_count();
        press(62);  // on to the fast song
        if (!spin_until([&] { return listener.note_count() > notes_before; }, 1000)) {
            state.SkipWithError("the note-on did not arrive");
            break;
        }
        const std::uint64_t noted = listener.notes()[notes_before].frame;
        // The fast song's first click and the one after it.
        auto sounded = [&] {
            std::vector<rvx::test::JackListener::Onset> after;
            for (const auto& o : listener.onsets())
                if (o.frame >= noted) after.push_back(o);
            return after;
        };
        if (!spin_until([&] { return sounded().size() >= 2; }, 1000)) {
            state.SkipWithError("the fast song did not sound");
            break;
        }
        const auto after = sounded();
        // A first click in the old strength would be a callback that had the tempo but not yet the
        // pattern; the settings are in force at the first click of the new strength on the new grid.
        std::size_t first = 0;
        while (first + 1 < after.size() &&
               !(std::lround(after[first].value) == 1 && after[first + 1].frame - after[first].frame == kShortClick))
            ++first;
        if (first > 0) ++late_strength;
        const double ms = static_cast<double>(after[first].frame - noted) * frame_ms;
        state.SetIterationTime(ms / 1000.0);
        latencies_ms.push_back(ms);
    }
    press(60);  // stop
    spin_until([&] { return !tab.play(); }, 1000);
    driver->disconnect();
    app.AudioClickerClass.reset();
    engine->destroy();
    if (latencies_ms.empty()) return;
    const double buffer_ms = listener.buffer_size() * frame_ms;
    state.counters["buffer_ms"] = buffer_ms;
    state.counters["median_ms"] = percentile(latencies_ms, 0.5);
    state.counters["p99_ms"] = percentile(latencies_ms, 0.99);
    state.counters["min_ms"] = *std::min_element(latencies_ms.begin(), latencies_ms.end());
    state.counters["max_ms"] = *std::max_element(latencies_ms.begin(), latencies_ms.end());
    state.counters["median_buffers"] = percentile(latencies_ms, 0.5) / buffer_ms;
    state.counters["p99_buffers"] = percentile(latencies_ms, 0.99) / buffer_ms;
    state.counters["split_changes"] = late_strength;
}
BENCHMARK(BM_PedalToNextSongInTheCallback)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return rvx::bench::run_widget_benchmarks(argc, argv); }
