// Cost of one 128-frame callback against a plain copy of 128 floats, and the drift of the click
// grid over one simulated hour.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "rytmoclicker_base.h"

namespace {

using rvx::ClickGrid;
using rvx::RytmoclickerBase;
constexpr std::size_t kBuffer = 128;

double memcpy_ns() {
    static const double ns = [] {
        std::array<float, kBuffer> src{}, dst{};
        constexpr int kLoops = 2'000'000;
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kLoops; ++i) {
            benchmark::DoNotOptimize(src.data());
            benchmark::DoNotOptimize(dst.data());
            std::memcpy(dst.data(), src.data(), sizeof dst);
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / kLoops;
    }();
    return ns;
}

void BM_Memcpy128Floats(benchmark::State& state) {
    std::array<float, kBuffer> src{}, dst{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(src.data());
        benchmark::DoNotOptimize(dst.data());
        std::memcpy(dst.data(), src.data(), sizeof dst);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy128Floats);

void prepare(RytmoclickerBase& engine, std::uint16_t bpm, std::uint8_t division) {
    for (std::uint8_t s = 1; s <= 3; ++s) engine.assignFloatAudio(s, std::vector<float>(RytmoclickerBase::waveSize, 0.1f * s));
    engine.setClicks(std::vector<std::uint8_t>{3, 1, 2, 1});
    engine.setBPM(bpm);
    engine.setDivision(division);
    engine.startReporter();  // drains the reports as in a real run
    engine.beginPlayback();
}

void run_callbacks(benchmark::State& state, RytmoclickerBase& engine) {
    std::array<float, kBuffer> out{};
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        engine.render(out.data(), kBuffer);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
                      double(state.iterations());
    state.counters["x_memcpy"] = ns / memcpy_ns();
    state.counters["pct_of_period"] = ns / (kBuffer / 48000.0 * 1e9) * 100.0;
    engine.stopReporter();
}

// Mid-click: 30 bpm at division 3 (128000 frames a click), one click in a thousand buffers.
void BM_CallbackSteady(benchmark::State& state) {
    RytmoclickerBase engine;
    prepare(engine, 30, 3);
    run_callbacks(state, engine);
}
BENCHMARK(BM_CallbackSteady);

// A click begins in every buffer, at a different frame each time (8965 × 10: 128.5 frames a click),
// with the reporting thread draining a queue that this rate keeps full: the worst case.
void BM_CallbackOnClickBoundaryFlooded(benchmark::State& state) {
    RytmoclickerBase engine;
    prepare(engine, 8965, 10);
    run_callbacks(state, engine);
}
BENCHMARK(BM_CallbackOnClickBoundaryFlooded);

// The same boundaries with the reports taken on this thread between timed stretches, as when the
// reporting thread has long finished with the previous click (a real run clicks at most ~40 times a
// second, once in hundreds of callbacks).
void BM_CallbackOnClickBoundary(benchmark::State& state) {
    RytmoclickerBase engine;
    prepare(engine, 8965, 10);
    engine.stopReporter();
    std::array<float, kBuffer> out{};
    double ns = 0;
    std::int64_t timed = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        engine.render(out.data(), kBuffer);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        if (++timed % 512 == 0) {
            state.PauseTiming();
            ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
            engine.deliverReports();
            state.ResumeTiming();
            t0 = std::chrono::steady_clock::now();
        }
    }
    ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    state.counters["x_memcpy"] = ns / double(timed) / memcpy_ns();
    state.counters["pct_of_period"] = ns / double(timed) / (kBuffer / 48000.0 * 1e9) * 100.0;
}
BENCHMARK(BM_CallbackOnClickBoundary);

class LastClick : public rvx::ClickSink {
public:
    explicit LastClick(std::uint64_t d) : d_(d) {}
    void click(const rvx::ClickReport& r) override {
        // distance from the exact onset k × N / d, in frames
        const double exact = double(count) * double(ClickGrid::kNumerator) / double(d_);
        max_error = std::max(max_error, std::abs(double(r.frame) - exact));
        last_frame = r.frame;
        ++count;
    }
    std::uint64_t d_;
    std::uint64_t count = 0;
    std::uint64_t last_frame = 0;
    double max_error = 0;
};

// The earlier arithmetic: 60 / bpm in single precision, then rounded up.
std::uint64_t rounded_up_period(int bpm, int division) {
    const float beat = 60.0f / float(bpm);
    return std::uint64_t(std::ceil(double(beat) / (division * 0.25) * 48000.0));
}

void BM_DriftOneHour(benchmark::State& state) {
    const int bpm = int(state.range(0)), division = int(state.range(1));
    const std::uint64_t d = std::uint64_t(bpm) * division;
    constexpr std::uint64_t kFrames = 48000ull * 3600;
    std::uint64_t drift = 0, clicks = 0;
    double max_error = 0;
    for (auto _ : state) {
        RytmoclickerBase engine;
        auto sink = std::make_shared<LastClick>(d);
        engine.setCallback(sink);
        engine.setBPM(std::uint16_t(bpm));
        engine.setDivision(std::uint8_t(division));
        engine.beginPlayback();
        std::array<float, kBuffer> out;
        for (std::uint64_t f = 0; f < kFrames; f += kBuffer) {
            engine.render(out.data(), kBuffer);
            engine.deliverReports();
        }
        const std::uint64_t k = sink->count - 1;
        const std::uint64_t ideal = (2 * k * ClickGrid::kNumerator + d) / (2 * d);
        drift = sink->last_frame > ideal ? sink->last_frame - ideal : ideal - sink->last_frame;
        clicks = sink->count;
        max_error = sink->max_error;
    }
    const std::uint64_t k = clicks - 1;
    const double exact_last = double(k) * double(ClickGrid::kNumerator) / double(d);
    state.counters["clicks"] = double(clicks);
    state.counters["drift_frames"] = double(drift);
    state.counters["max_error_frames"] = max_error;
    state.counters["rounded_up_drift_frames"] = double(k * rounded_up_period(bpm, division)) - exact_last;
}
BENCHMARK(BM_DriftOneHour)
    ->Args({150, 4})
    ->Args({130, 4})
    ->Args({299, 3})
    ->Args({300, 16})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
