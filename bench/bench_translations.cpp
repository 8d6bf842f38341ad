// Cost of a language switch (loading the shipped catalogues), of a table refresh over the
// message-id table, and of one lookup.
#include <benchmark/benchmark.h>

#include <QDir>
#include <filesystem>

#include "kivy_translate/kvtranslate.h"
#include "translations/kv_translations.h"

namespace {

// The build folder, where the compiled catalogues lie beside the program.
void enter_build_folder() {
    const auto exe = std::filesystem::canonical("/proc/self/exe");
    QDir::setCurrent(QString::fromStdString(exe.parent_path().parent_path().string()));
}

void BM_switch_language(benchmark::State& state) {
    enter_build_folder();
    for (auto _ : state) rvx::Trans::switch_language("PL");
}
BENCHMARK(BM_switch_language);

void BM_translation_table(benchmark::State& state) {
    enter_build_folder();
    rvx::Trans::switch_language("DE");
    rvx::Trans::kv_translations = rvx::kv_translation_ids();
    for (auto _ : state) benchmark::DoNotOptimize(rvx::Trans::translation_table());
}
BENCHMARK(BM_translation_table);

void BM_lookup(benchmark::State& state) {
    enter_build_folder();
    rvx::Trans::switch_language("PL");
    const QString id = QStringLiteral("Force double tap to change focus on normal mode");
    for (auto _ : state) benchmark::DoNotOptimize(rvx::Trans::_(id));
}
BENCHMARK(BM_lookup);

}  // namespace

BENCHMARK_MAIN();
