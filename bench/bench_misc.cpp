// debug_print sits on the MIDI input path and in the fallback click worker: with debug mode off it
// must cost a flag test and format nothing.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <string>

#include "appcode/utils/file_tools.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/misc.h"

static void BM_debug_print_off(benchmark::State& state) {
    rvx::MainApp app;
    app.debug = false;
    const std::string text = "footswitch message";
    for (auto _ : state) rvx::debug_print(text, 60, 127, true);
}
BENCHMARK(BM_debug_print_off);

static void BM_debug_print_no_app(benchmark::State& state) {
    for (auto _ : state) rvx::debug_print("no application", 1);
}
BENCHMARK(BM_debug_print_no_app);

// Reading one click sound, as every engine initialisation does three times.
static void BM_read_click_sound(benchmark::State& state) {
    const std::string path = std::string(RVX_SOURCE_DIR) + "/res/snd/default/click_strong.wav";
    for (auto _ : state) benchmark::DoNotOptimize(rvx::read_float32_wav(path));
}
BENCHMARK(BM_read_click_sound);

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
