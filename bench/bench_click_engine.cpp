// Click engine timing:
// - AudioToDot: from a click's report reaching the program on the engine's thread to its dot being
//   lit on the main thread, with the real stream on a private dummy JACK server (needs the
//   rytmoclicker_pa library beside the program; skipped without it).
// - ReporterWakeups: how often the click library's reporting thread wakes while it plays at 120 BPM,
//   from the thread's context switches, on the same private JACK server.
// - FallbackDeadline: how far the fallback engine's clicks fall from their deadlines over 60 s.
// - FallbackRecorded: how far the fallback engine's clicks sound from their times, found in the audio
//   recorded from a private PulseAudio server's null sink over 60 s (skipped without pulseaudio).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QLibrary>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>

#include "appcode/utils/clickers/legacy.h"
#include "appcode/utils/clickers/native.h"
#include "appcode/utils/clickers/visual.h"
#include "bench_support.h"
#include "utils/clickers/clicker_test_support.h"
#include "support/jack_server.h"
#include "support/pulse_server.h"

using namespace rvx;
using namespace rvx::test;
using rvx::bench::percentile;
using SteadyClock = std::chrono::steady_clock;

namespace {

// Stamps each report as it reaches the program, then hands it on like the real visual clicker.
class StampingVisualClicker : public VisualClicker {
public:
    using VisualClicker::VisualClicker;
    std::mutex mutex;
    std::vector<SteadyClock::time_point> reported;
    void update(int count, int strength) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            reported.push_back(SteadyClock::now());
        }
        VisualClicker::update(count, strength);
    }
};

// The click library's default output on a private dummy JACK server, an application and a
// metronome tab's dots for its clicks.
struct RealOutput {
    JackServer jack;
    std::optional<ScopedModuleFolder> folder;
    TestApp app;
    RecordingSampleReader reader;
    MetronomeTabStub tab;
    // False (the benchmark skipped) without the library or the server.
    bool ready(benchmark::State& state) {
        if (!QLibrary(QStringLiteral(RVX_RYTMOCLICKER_PA_DIR "/rytmoclicker_pa")).load()) {
            state.SkipWithError("the rytmoclicker_pa library is not built beside the program");
            return false;
        }
        if (!jack.start() || !jack.route_alsa_default()) {
            state.SkipWithError(("jackd could not start: " + jack.error()).c_str());
            return false;
        }
        jack.export_default_server();
        folder.emplace(QStringLiteral(RVX_RYTMOCLICKER_PA_DIR));
        return true;
    }
};

void BM_AudioToDot(benchmark::State& state) {
    RealOutput out;
    if (!out.ready(state)) return;
    TestApp& app = out.app;
    MetronomeTabStub& tab = out.tab;
    std::vector<SteadyClock::time_point> lit;
    for (int i = 0; i < 4; ++i)
        QObject::connect(tab.dot(i), &FlashingPointLabel::lighted_up_changed, [&](bool on) {
            if (on) lit.push_back(SteadyClock::now());
        });
    auto visual = std::make_shared<StampingVisualClicker>(&tab);
    app.app.set_visual_clicker(visual);
    auto engine = RytmoClickerPA::create();
    for (auto _ : state) {
        engine->start(300, {2, 1, 1, 1}, 16);  // 20 clicks a second
        QEventLoop loop;  // an idle main thread, woken by each posted report as in the program
        QTimer::singleShot(static_cast<int>(state.range(0) * 1000), &loop, &QEventLoop::quit);
        loop.exec();
        engine->stop();
    }
    QCoreApplication::processEvents();
    engine->destroy();
    app.app.set_visual_clicker(nullptr);
    std::vector<double> ms;
    {
        std::lock_guard<std::mutex> lock(visual->mutex);
        const size_t n = std::min(visual->reported.size(), lit.size());
        for (size_t i = 0; i < n; ++i)
            ms.push_back(std::chrono::duration<double, std::milli>(lit[i] - visual->reported[i]).count());
    }
    state.counters["clicks"] = static_cast<double>(ms.size());
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
}
BENCHMARK(BM_AudioToDot)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The /proc folder of this process's thread named `name`, or an empty path.
std::filesystem::path thread_named(const std::string& name) {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm == name) return task.path();
    }
    return {};
}

// How often the thread has gone to sleep: its voluntary context switches.
long long sleeps_of(const std::filesystem::path& task) {
    std::ifstream status(task / "status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stoll(line.substr(line.find(':') + 1));
    return -1;
}

void BM_ReporterWakeups(benchmark::State& state) {
    RealOutput out;
    if (!out.ready(state)) return;
    TestApp& app = out.app;
    MetronomeTabStub& tab = out.tab;
    app.app.set_visual_clicker(std::make_shared<VisualClicker>(&tab));
    auto engine = RytmoClickerPA::create();
    std::filesystem::path reporter;
    for (int look = 0; look < 100 && reporter.empty(); ++look) {  // the thread names itself as it starts
        reporter = thread_named("rvx-reporter");
        if (reporter.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (reporter.empty()) {
        state.SkipWithError("the library's reporting thread is not named rvx-reporter");
        return;
    }
    const int seconds = static_cast<int>(state.range(0));
    long long sleeps = 0;
    for (auto _ : state) {
        engine->start(120, {2, 1, 1, 1}, 4);
        QCoreApplication::processEvents();
        const long long before = sleeps_of(reporter);
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        sleeps += sleeps_of(reporter) - before;
        engine->stop();
    }
    QCoreApplication::processEvents();
    engine->destroy();
    app.app.set_visual_clicker(nullptr);
    state.counters["wakeups_per_s"] = static_cast<double>(sleeps) / seconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReporterWakeups)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FallbackDeadline(benchmark::State& state) {
    const int bpm = static_cast<int>(state.range(0));
    const int seconds = static_cast<int>(state.range(1));
    TestApp app("unknown");
    RecordingSampleReader reader;
    auto player = std::make_shared<RecordingSoundPlayer>();
    const ScopedSoundPlayerFactory factory([player] { return player; });
    auto engine = LegacyClicker::create();
    SteadyClock::time_point started;
    for (auto _ : state) {
        started = SteadyClock::now();
        engine->start(bpm, {2, 1, 1, 1}, 4);
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        engine->stop();
    }
    engine->destroy();
    const auto plays = player->plays();
    const double interval = 60.0 / bpm;
    std::vector<double> dev;
    for (size_t k = 0; k < plays.size(); ++k) {
        const double due = interval * static_cast<double>(k);
        dev.push_back(std::chrono::duration<double, std::milli>(plays[k].at - started).count() - due * 1000.0);
    }
    // The first deadline is the worker's start, a little after `started`; measure from the first click.
    const double first = dev.empty() ? 0 : dev.front();
    double sum = 0, worst = 0;
    for (double& d : dev) {
        d -= first;
        sum += std::abs(d);
        worst = std::max(worst, std::abs(d));
    }
    state.counters["clicks"] = static_cast<double>(plays.size());
    state.counters["start_ms"] = first;
    state.counters["mean_dev_ms"] = dev.empty() ? 0 : sum / static_cast<double>(dev.size());
    state.counters["worst_dev_ms"] = worst;
}
BENCHMARK(BM_FallbackDeadline)
    ->Args({120, 60})
    ->Args({300, 60})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The first sample of each click: above threshold after at least `quiet` samples below it.
std::vector<size_t> onsets(const std::vector<float>& samples, size_t from, float threshold, size_t quiet) {
    std::vector<size_t> out;
    size_t below = quiet;
    for (size_t i = from; i < samples.size(); ++i) {
        if (std::abs(samples[i]) < threshold) {
            ++below;
        } else {
            if (below >= quiet) out.push_back(i);
            below = 0;
        }
    }
    return out;
}

// Runs the event loop for `ms`, taking the recorder's output as it comes (parec blocks on a full pipe).
void record_for(NullSinkRecorder& recorder, int ms) {
    QEventLoop loop;
    QTimer drain;
    QObject::connect(&drain, &QTimer::timeout, [&] { recorder.samples(); });
    drain.start(20);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_FallbackRecorded(benchmark::State& state) {
    const int bpm = static_cast<int>(state.range(0));
    const int seconds = static_cast<int>(state.range(1));
    // One server for the program: Qt Multimedia stays connected to the first it finds.
    static PulseServer pulse;
    if (!pulse.ok()) {
        state.SkipWithError("no private PulseAudio server (pulseaudio not installed?)");
        return;
    }
    NullSinkRecorder recorder(true);
    if (!recorder.ok()) {
        state.SkipWithError("parec could not start");
        return;
    }
    TestApp app("unknown");  // the sounds of res/snd/default, read from the working folder
    auto engine = LegacyClicker::create();
    record_for(recorder, 3000);  // the null sink leaves its idle latency (up to 2 s) behind
    size_t from = 0;
    for (auto _ : state) {
        from = recorder.recording().size();
        engine->start(bpm, {2, 1, 1, 1}, 4);
        record_for(recorder, seconds * 1000);
        engine->stop();
        record_for(recorder, 500);
    }
    engine->destroy();
    engine.reset();
    const std::vector<float>& samples = recorder.recording();
    const double rate = SoundPlayer::SAMPLE_RATE;
    const double interval = rate * 60.0 / bpm;
    const std::vector<size_t> found = onsets(samples, from, 0.05f, static_cast<size_t>(interval / 2));
    std::vector<double> dev;
    long long last_k = -1;
    for (size_t onset : found) {
        // Each click's time: one interval after another from the first click.
        const double since_first = static_cast<double>(onset - found.front());
        const long long k = std::llround(since_first / interval);
        dev.push_back(std::abs(since_first - static_cast<double>(k) * interval) / rate * 1000.0);
        last_k = k;
    }
    state.counters["clicks"] = static_cast<double>(found.size());
    state.counters["missing"] = static_cast<double>(last_k + 1) - static_cast<double>(found.size());
    state.counters["mean_dev_ms"] = dev.empty() ? 0 : std::accumulate(dev.begin(), dev.end(), 0.0) / dev.size();
    state.counters["max_dev_ms"] = dev.empty() ? 0 : *std::max_element(dev.begin(), dev.end());
    state.counters["recorded_s"] = static_cast<double>(samples.size() - from) / rate;
}
BENCHMARK(BM_FallbackRecorded)
    ->Args({120, 60})
    ->Args({300, 60})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return rvx::bench::run_widget_benchmarks(argc, argv); }
