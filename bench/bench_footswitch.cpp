// From a note-on written on a JACK virtual port to the mapped footswitch function running on the
// main thread, through RtMidi's input thread, the decoder and the dispatcher's queue. The main
// thread waits in its event loop, as the application's does.
#include <benchmark/benchmark.h>

#include <rtmidi/RtMidi.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <atomic>
#include <random>
#include <semaphore>
#include <thread>

#include "appcode/utils/footswitch/rtmidi.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/tab_protocol.h"
#include "bench_support.h"
#include "support/jack_server.h"

using namespace rvx;
using rvx::bench::percentile;
using Clock_ = std::chrono::steady_clock;

namespace {

// The current tab for both benchmarks. Its start function runs on the main thread, inside the loop
// that the benchmark is executing, so handled_at and loop are touched by one thread only and need
// no lock.
class BenchTab : public QWidget, public TabFootswitchDriven {
public:
    BenchTab() {
        mapping["f_play"]["start"] = [this] {
            handled_at = Clock_::now();
            // The pointer is null between iterations, so a press handled after its loop has ended
            // leaves a time stamp and quits nothing.
            if (loop) loop->quit();
        };
        mapping["f_play"]["stop"] = [] {};
    }
    const CommandMapping& command_mapping() const override { return mapping; }
    CommandMapping mapping;
    Clock_::time_point handled_at;
    // Borrowed: it points to a QEventLoop on the benchmark's stack and must be null again before
    // that loop goes out of scope.
    QEventLoop* loop = nullptr;
};

void BM_NoteOnToMappedFunction(benchmark::State& state) {
    // Static, so repeated entries into this function share one server and one start attempt.
    static rvx::test::JackServer server({.synchronous = true});
    static const bool started = [] {
        if (!server.start()) return false;
        server.export_default_server();
        return true;
    }();
    if (!started) {
        state.SkipWithError(("jackd could not start: " + server.error()).c_str());
        return;
    }
    MainApp app;
    app.footswitch_settings = Json::parse(R"({"label": "rvx-bench", "connection": "MIDI",
        "address": "rvx-bench:pedal", "midi_mapping": {"f_play": 60}})");
    BenchTab tab;
    app.set_current_tab(&tab);
    // The client name here and the port name below form "rvx-bench:pedal", the address in the
    // settings above. The port is opened before the driver starts, so it is there to be found.
    RtMidiOut pedal(RtMidi::UNIX_JACK, "rvx-bench");
    pedal.openVirtualPort("pedal");

    auto driver = std::make_shared<rtmidi::FootswitchMidiUSB>([] { return make_rtmidi_input_for("jack"); });
    driver->start();
    {
        // Waits in an event loop instead of sleeping, so that timers and queued calls of the main
        // thread still run while the driver connects.
        QEventLoop wait;
        QTimer::singleShot(500, &wait, &QEventLoop::quit);
        wait.exec();
    }
    if (!driver->connected) {
        state.SkipWithError("the driver did not open the virtual port");
        return;
    }

    // The fixed seed gives the same sequence of gaps in every run.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> gap_us(0, 3000);  // spread presses over the JACK cycle
    std::vector<double> latencies_ms;
    std::vector<unsigned char> note_on{0x90, 60, 100};
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::microseconds(gap_us(rng)));
        QEventLoop loop;
        tab.loop = &loop;
        // The loop is the timer's context object, so destroying it cancels the timeout; a leftover
        // one cannot quit a later iteration's loop.
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        // The epoch value means "not handled yet". It has to be set before sending, or the
        // previous press's stamp would pass for this one.
        tab.handled_at = {};
        const auto sent_at = Clock_::now();
        // Sending before exec() loses nothing: the mapped function is queued to this thread and
        // cannot run, or call quit(), until the loop does.
        pedal.sendMessage(&note_on);
        loop.exec();
        tab.loop = nullptr;
        if (tab.handled_at == Clock_::time_point{}) {
            state.SkipWithError(driver->connected ? "a note-on did not arrive within 1 s" : "the port check closed the driver");
            // SkipWithError does not leave a range-based loop by itself. Latencies gathered so far
            // still go into the counters.
            break;
        }
        const double seconds = std::chrono::duration<double>(tab.handled_at - sent_at).count();
        state.SetIterationTime(seconds);
        latencies_ms.push_back(seconds * 1000.0);
    }
    driver->disconnect();
    // max_element on an empty vector returns end(), which must not be dereferenced.
    if (latencies_ms.empty()) return;
    state.counters["median_ms"] = percentile(latencies_ms, 0.5);
    state.counters["p99_ms"] = percentile(latencies_ms, 0.99);
    state.counters["max_ms"] = *std::max_element(latencies_ms.begin(), latencies_ms.end());
}
BENCHMARK(BM_NoteOnToMappedFunction)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The same path without the JACK cycle: a thread standing in for RtMidi's input thread hands the
// bytes to the driver's receive handler, which decodes and posts them to the main thread.
void BM_ReceiveHandlerToMappedFunction(benchmark::State& state) {
    MainApp app;
    app.footswitch_settings = Json::parse(R"({"midi_mapping": {"f_play": 60}})");
    BenchTab tab;
    app.set_current_tab(&tab);
    // The driver is never started here, so the port factory is not needed and throws if anything
    // calls it.
    rtmidi::FootswitchMidiUSB driver([]() -> std::unique_ptr<MidiInputPort> { throw std::runtime_error("unused"); });

    // One token for each press. The main thread releases the next only after the previous press
    // was handled, so the count never passes 1, the limit of a binary semaphore.
    std::binary_semaphore go(0);
    std::atomic<bool> stop{false};
    std::atomic<Clock_::rep> sent_at{0};
    std::thread midi_thread([&] {
        const std::vector<std::uint8_t> note_on{0x90, 60, 100};
        for (;;) {
            go.acquire();
            if (stop) return;
            // Stored before the bytes are handed over, so the main thread reads this press's stamp
            // once its function has run.
            sent_at = Clock_::now().time_since_epoch().count();
            driver._process_midi(note_on, 0.0);
        }
    });
    std::vector<double> latencies_ms;
    for (auto _ : state) {
        QEventLoop loop;
        tab.loop = &loop;
        go.release();
        loop.exec();
        tab.loop = nullptr;
        // The atomic holds a bare tick count, rebuilt here into a time point of the same clock so
        // that the two can be subtracted.
        const double seconds =
            std::chrono::duration<double>(tab.handled_at - Clock_::time_point(Clock_::duration(sent_at.load()))).count();
        state.SetIterationTime(seconds);
        latencies_ms.push_back(seconds * 1000.0);
    }
    // Set before the release: the thread wakes on that last token, sees stop and returns without
    // another press. The join must come before the semaphore, atomics and driver it uses are
    // destroyed.
    stop = true;
    go.release();
    midi_thread.join();
    state.counters["median_ms"] = percentile(latencies_ms, 0.5);
    state.counters["p99_ms"] = percentile(latencies_ms, 0.99);
}
BENCHMARK(BM_ReceiveHandlerToMappedFunction)->UseManualTime()->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return rvx::bench::run_widget_benchmarks(argc, argv); }
