// Cold start of the real program to its first painted frame (offscreen), against an empty Qt
// Widgets window started the same way in the same run. Every start has a working audio output: a
// private PulseAudio server with a null sink, which ALSA's default device (PortAudio's) reaches.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "appcode/utils/clickers/modules.h"
#include "appcode/utils/startup.h"
#include "bench_support.h"
#include "support/pulse_server.h"

namespace {

QString g_self;
QString g_program;

struct Command {
    QString program;
    QStringList args;
};

// One start: milliseconds to its first painted frame (the moment the window writes to
// RVX_FIRST_FRAME_STAMP, on the monotonic clock) and to the process's end; negative when it failed.
struct Start {
    double first_frame_ms = -1;
    double end_ms = -1;
};

// Whether the sound server of every start runs (main starts it before the first benchmark; it sets
// PULSE_SERVER for the starts).
bool g_sound_server_up = false;
bool sound_server_up() { return g_sound_server_up; }

class Starter {
public:
    Starter() {
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("QT_QPA_PLATFORM", "offscreen");
        env_.insert("RVX_QUIT_AFTER_FIRST_FRAME", "1");
        env_.insert("RVX_FIRST_FRAME_STAMP", stamp_path());
        env_.insert("HOME", home_.path());
        env_.insert("XDG_CONFIG_HOME", home_.path() + "/config");
        env_.insert("TMPDIR", home_.path());
    }
    Start run(const Command& command) {
        QFile::remove(stamp_path());
        QProcess p;
        p.setProcessEnvironment(env_);
        const auto started = std::chrono::steady_clock::now();
        p.start(command.program, command.args);
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
        const auto ended = std::chrono::steady_clock::now();
        QFile stamp(stamp_path());
        if (!stamp.open(QIODevice::ReadOnly)) return {};
        bool ok = false;
        const qint64 painted = stamp.readAll().toLongLong(&ok);
        if (!ok) return {};
        const auto ms = [&](std::chrono::steady_clock::duration d) {
            return std::chrono::duration<double, std::milli>(d).count();
        };
        return {ms(std::chrono::nanoseconds(painted) - started.time_since_epoch()), ms(ended - started)};
    }

private:
    QString stamp_path() const { return home_.path() + "/first_frame"; }
    QTemporaryDir home_;
    QProcessEnvironment env_;
};


Command empty_window() { return {g_self, {"--empty-window"}}; }
Command program() { return {g_program, {}}; }
Command empty_window_with_audio() { return {g_self, {"--empty-window-with-audio"}}; }
Command empty_window_with_audio_beside() { return {g_self, {"--empty-window-with-audio-beside"}}; }

void run_to_first_frame(benchmark::State& state, const Command& command) {
    Starter starter;
    for (auto _ : state) {
        if (starter.run(command).end_ms < 0) {
            state.SkipWithError("the program did not reach its first frame");
            break;
        }
    }
}

void BM_EmptyWidgetsWindow(benchmark::State& state) { run_to_first_frame(state, empty_window()); }
void BM_RytmovexColdStart(benchmark::State& state) { run_to_first_frame(state, program()); }

BENCHMARK(BM_EmptyWidgetsWindow)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RytmovexColdStart)->Unit(benchmark::kMillisecond)->Iterations(10);

// The figure the start is judged by: the candidate, the empty window and the floor (the empty
// window that also starts the audio output) in turns, so a drift of the machine's speed meets all
// three; each the median of its starts. "ratio" is the candidate's median over the empty window's;
// "first_frame_to_floor" its first frame over the floor's, and the quartiles of that ratio taken
// start by start (each candidate against the floor started beside it) give its spread.
void BM_AgainstEmptyWindow(benchmark::State& state, Command (*candidate_command)()) {
    if (!sound_server_up()) {
        state.SkipWithError("no PulseAudio server: the starts would measure a failing audio start");
        return;
    }
    const Command candidate = candidate_command();
    Starter starter;
    std::vector<double> empty_ms, candidate_ms, empty_end_ms, candidate_end_ms, floor_ms, to_floor;
    for (auto _ : state) {
        const Start empty = starter.run(empty_window());
        const Start own = starter.run(candidate);
        const Start floor = starter.run(empty_window_with_audio());
        if (empty.end_ms < 0 || own.end_ms < 0 || floor.end_ms < 0) {
            state.SkipWithError("a start did not reach its first frame");
            return;
        }
        empty_ms.push_back(empty.first_frame_ms);
        candidate_ms.push_back(own.first_frame_ms);
        empty_end_ms.push_back(empty.end_ms);
        candidate_end_ms.push_back(own.end_ms);
        floor_ms.push_back(floor.first_frame_ms);
        to_floor.push_back(own.first_frame_ms / floor.first_frame_ms);
        state.SetIterationTime(own.end_ms / 1000);
    }
    const auto median = [](std::vector<double>& v) { return rvx::bench::percentile(v, 0.5); };
    state.counters["empty_window_ms"] = median(empty_end_ms);
    state.counters["median_ms"] = median(candidate_end_ms);
    state.counters["ratio"] = median(candidate_end_ms) / median(empty_end_ms);
    // The same up to the moment of the first paint, without the close and the clean-up after it.
    state.counters["first_frame_ms"] = median(candidate_ms);
    state.counters["empty_first_frame_ms"] = median(empty_ms);
    state.counters["first_frame_ratio"] = median(candidate_ms) / median(empty_ms);
    state.counters["floor_first_frame_ms"] = median(floor_ms);
    state.counters["first_frame_to_floor"] = median(candidate_ms) / median(floor_ms);
    state.counters["to_floor_q1"] = rvx::bench::percentile(to_floor, 0.25);
    state.counters["to_floor_q3"] = rvx::bench::percentile(to_floor, 0.75);
}

// rytmovex: the program. empty_window_with_audio: the empty window that also starts the click
// module's audio output (PortAudio's initialisation, which enumerates the devices, and the default
// stream) before it shows and ends it after, as the program does at every start: the figure no
// arrangement of the rest goes below. empty_window_with_audio_beside: the same audio start on a
// thread from the first line while Qt starts and the window is built, joined before it shows.
BENCHMARK_CAPTURE(BM_AgainstEmptyWindow, rytmovex, &program)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(31);
BENCHMARK_CAPTURE(BM_AgainstEmptyWindow, empty_window_with_audio, &empty_window_with_audio)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(31);
BENCHMARK_CAPTURE(BM_AgainstEmptyWindow, empty_window_with_audio_beside, &empty_window_with_audio_beside)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(31);

// The check of the whole database file that every start runs before its first screen (SQLite's
// quick check), on a library of 10,000 songs and 1,000 playlists of 20 songs: each time on a new
// connection, whose page cache is empty, as at a start (the file itself in the system's cache).
void BM_DatabaseQuickCheck_10000_songs_1000_playlists(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "bench_startup";
    static char* argv[] = {name, nullptr};
    static const auto core = QCoreApplication::instance() ? nullptr : std::make_unique<QCoreApplication>(argc, argv);
    rvx::bench::make_library({});
    for (auto _ : state) {
        state.PauseTiming();
        rvx::close_database_connection();
        rvx::database_connection();
        state.ResumeTiming();
        rvx::check_database_file();
    }
    state.counters["file_MB"] = static_cast<double>(QFileInfo(rvx::database_path()).size()) / 1e6;
}
BENCHMARK(BM_DatabaseQuickCheck_10000_songs_1000_playlists)->Unit(benchmark::kMillisecond);

// The reference program: one empty window that quits once it has painted its first frame.
class EmptyWindow : public QWidget {
public:
    EmptyWindow() {
        rvx::after_first_frame(this, [] { QCoreApplication::quit(); });
    }
};

// How the empty window starts the click module's audio output, if at all.
enum class Audio { none, before_window, beside_window };

struct AudioStart {
    const RytmoclickerApi* api = nullptr;
    void* engine = nullptr;
    // The module beside the program, as the program loads it.
    explicit AudioStart(const QString& program_dir) {
        rvx::ScopedModuleFolder folder(program_dir);
        api = rvx::ClickerModules::load("rytmoclicker_pa");
        engine = api->create();
        api->initializeAudio(engine, 0);
    }
    ~AudioStart() {
        api->destroyAudio(engine);
        api->release(engine);
    }
};

int run_empty_window(int argc, char** argv, Audio audio) {
    const QString program_dir = QDir::cleanPath(QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath() + "/..");
    std::unique_ptr<AudioStart> output;
    // beside_window: on a thread from the first line, while Qt starts and the window is built.
    std::thread worker;
    if (audio == Audio::beside_window) worker = std::thread([&] { output = std::make_unique<AudioStart>(program_dir); });
    QApplication app(argc, argv);
    if (audio == Audio::before_window) output = std::make_unique<AudioStart>(program_dir);
    EmptyWindow w;
    w.resize(800, 360);
    if (worker.joinable()) worker.join();
    w.show();
    const int status = app.exec();
    output.reset();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--empty-window") == 0) return run_empty_window(argc, argv, Audio::none);
    if (argc > 1 && std::strcmp(argv[1], "--empty-window-with-audio") == 0)
        return run_empty_window(argc, argv, Audio::before_window);
    if (argc > 1 && std::strcmp(argv[1], "--empty-window-with-audio-beside") == 0)
        return run_empty_window(argc, argv, Audio::beside_window);
    g_self = QString::fromLocal8Bit(argv[0]);
    g_program = QDir(QFileInfo(g_self).absolutePath() + "/..").absoluteFilePath("rytmovex");
    QCoreApplication app(argc, argv);
    rvx::test::PulseServer sound_server;
    g_sound_server_up = sound_server.ok();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
