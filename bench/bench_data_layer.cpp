// The song list of a 10,000-song library and the list rows of 1,000 playlists, on a real file.
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include "appcode/models.h"
#include "appcode/queries/queries.h"
#include "bench_support.h"

namespace {

using rvx::Json;

// Each benchmark below calls this before its timed loop, so building the library stays out of the
// figures and all of them start from the same options.
void make_library() { rvx::bench::make_library({.scrambled_names = false, .favorites = true}); }

void BM_get_all_songs_10000(benchmark::State& state) {
    make_library();
    rvx::SongQueries q;
    for (auto _ : state) {
        // Favorites stay in the result, so the row count checked below is that of the whole
        // library.
        auto rows = q.get_all_songs({.without_favorites = false});
        benchmark::DoNotOptimize(rows.data());
        if (rows.size() != 10000) state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_get_all_songs_10000)->Unit(benchmark::kMillisecond);

void BM_select_rows_unordered_10000(benchmark::State& state) {
    make_library();
    // The returned rows are a temporary, so freeing them is timed together with the query.
    for (auto _ : state) benchmark::DoNotOptimize(rvx::select_rows(rvx::song_model()));
}
BENCHMARK(BM_select_rows_unordered_10000)->Unit(benchmark::kMillisecond);

void BM_select_rows_ordered_10000(benchmark::State& state) {
    make_library();
    // The same read with a sort expression added, so the gap to the unordered benchmark is what
    // ordering costs. LOWER makes "Abba" and "ABBA" compare equal.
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

// The settings reads of a start (load_settings, then preferences, footswitch and sound settings)
// beside a preferences column of 60,000 members (1.1 MB): that column is parsed by its own read
// alone.
void BM_start_settings_reads_large_preferences(benchmark::State& state) {
    make_library();
    rvx::SettingQueries q;
    Json preferences = Json::object();
    // Keys run from preference_0 to preference_59999 without a repeat, so the object has exactly
    // 60000 members, the number checked after each read back. Even numbers hold true, odd ones
    // false.
    for (int i = 0; i < 60000; ++i) preferences["preference_" + std::to_string(i)] = i % 2 == 0;
    if (!q.update_settings(Json{{"preferences", preferences}})) state.SkipWithError("not stored");
    for (auto _ : state) {
        benchmark::DoNotOptimize(q.load_settings());
        const Json read = q.get_setting("preferences");
        benchmark::DoNotOptimize(q.get_setting("footswitch_settings"));
        benchmark::DoNotOptimize(q.get_setting("sound_settings"));
        if (read.size() != 60000) state.SkipWithError("preferences not read back");
    }
    // Puts an empty object back outside the timed loop, so that the large column does not burden
    // whatever runs next on this database.
    q.update_settings(Json{{"preferences", Json::object()}});
}
BENCHMARK(BM_start_settings_reads_large_preferences)->Unit(benchmark::kMillisecond);

void BM_restore_10000_songs_1000_playlists(benchmark::State& state) {
    make_library();
    rvx::SongQueries s;
    rvx::PlaylistQueries p;
    // The backup is taken once, before timing, so each pass restores the same songs and playlists
    // over the library they came from.
    const Json songs = Json(s.get_all()), playlists = Json(p.get_all());
    for (auto _ : state) rvx::restore_library_from_backup(songs, playlists);
}
BENCHMARK(BM_restore_10000_songs_1000_playlists)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // Constructed before the benchmarks run and destroyed after Shutdown, so an application object
    // exists throughout.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
