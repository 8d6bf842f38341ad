// Populating the recycled lists: 10,000 records into a list, model reset included.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <vector>

#include "appcode/widgets/lists.h"
#include "bench_support.h"

using namespace rvx;

namespace {

// The text fields mirror what a song row shows, so each row has a title and a details line to lay
// out.
std::vector<rvx::Json> make_records(int n) {
    std::vector<rvx::Json> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out.push_back(rvx::Json{{"id", i}, {"name", "Song number " + std::to_string(i)},
                                {"details", "120 / 4 beats / division 4"}, {"is_cover", false}});
    return out;
}

template <typename List>
void BM_Populate(benchmark::State& state) {
    // Built once, outside the timed loop, so only the population and the relayout are measured.
    const auto records = make_records(static_cast<int>(state.range(0)));
    List list;
    list.resize(480, 320);
    list.show();
    for (auto _ : state) {
        list.populate_table(records);
        QCoreApplication::processEvents();  // the view's relayout after the reset
        benchmark::DoNotOptimize(list.data().size());
    }
    // Counts records, not rounds: with the argument 10000 each iteration adds 10,000 items to the
    // reported rate.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK_TEMPLATE(BM_Populate, RVDetailedList)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Populate, RVSelectableList)->Arg(10000)->Unit(benchmark::kMillisecond);

// Widgets need an application object before the first one is created, hence the shared main.
int main(int argc, char** argv) { return rvx::bench::run_widget_benchmarks(argc, argv); }
