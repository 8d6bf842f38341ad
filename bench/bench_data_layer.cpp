// The song list of a 10,000-song library and the list rows of 1,000 playlists, on a real file.
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include "appcode/models.h"
#include "appcode/queries/queries.h"
#include "bench_support.h"

namespace {

using rvx::Json;

void make_library() { rvx::bench::make_library({.scrambled_names = false, .favorites = true}); }

void BM_get_all_songs_10000(benchmark::State& state) {
    make_library();
    rvx::SongQueries q;
    for (auto _ : state) {
        auto rows = q.get_all_songs({.without_favorites = false});
        benchmark::DoNotOptimize(rows.data());
        if (rows.size() != 10000) state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_get_all_songs_10000)->Unit(benchmark::kMillisecond);

void BM_select_rows_unordered_10000(benchmark::State& state) {
    make_library();
    for (auto _ : state) benchmark::DoNotOptimize(rvx::select_rows(rvx::song_model()));
}
BENCHMARK(BM_select_rows_unordered_10000)->Unit(benchmark::kMillisecond);

void BM_select_rows_ordered_10000(benchmark::State& state) {
    make_library();
    for (auto _ : state) benchmark::DoNotOptimize(rvx::select_rows(rvx::song_model(), {}, {}, "LOWER(\"name\")"));
}
BENCHMARK(BM_select_rows_ordered_10000)->Unit(benchmark::kMillisecond);

void BM_get_all_playlists_1000(benchmark::State& state) {
    make_library();
    rvx::PlaylistQueries q;
    for (auto _ : state) {
        auto rows = q.get_all_playlists();
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_get_all_playlists_1000)->Unit(benchmark::kMillisecond);

void BM_dynamic_playlists_10000_songs(benchmark::State& state) {
    make_library();
    rvx::PlaylistQueries q;
    for (auto _ : state) benchmark::DoNotOptimize(q.get_dynamic_playlists());
}
BENCHMARK(BM_dynamic_playlists_10000_songs)->Unit(benchmark::kMillisecond);

void BM_restore_10000_songs_1000_playlists(benchmark::State& state) {
    make_library();
    rvx::SongQueries s;
    rvx::PlaylistQueries p;
    const Json songs = Json(s.get_all()), playlists = Json(p.get_all());
    for (auto _ : state) rvx::restore_library_from_backup(songs, playlists);
}
BENCHMARK(BM_restore_10000_songs_1000_playlists)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
