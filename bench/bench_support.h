// Shared by the benchmark programs.
#pragma once
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <algorithm>
#include <cstddef>
#include <vector>

namespace rvx::bench {

// The value at fraction p (0 … 1) of the sorted values, nearest rank; 0 for no values.
inline double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t index = std::min(values.size() - 1, static_cast<std::size_t>(p * (values.size() - 1) + 0.5));
    return values[index];
}

// main() of a benchmark program with widgets: a QApplication, on the offscreen platform unless
// QT_QPA_PLATFORM names another.
inline int run_widget_benchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace rvx::bench
