// The song list of a 10,000-song library and the list rows of 1,000 playlists, on a real file.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "appcode/models.h"
#include "appcode/queries/queries.h"

namespace {

using rvx::Json;

QTemporaryDir* g_dir = nullptr;

void make_library() {
    static bool made = false;
    if (made) return;
    made = true;
    g_dir = new QTemporaryDir;
    rvx::initialize_connection_to_db(g_dir->path());
    rvx::SettingQueries q;
    q.init_if_empty();
    rvx::validate_database();
    q.fix_if_needed();
    Json songs = Json::array();
    for (int i = 0; i < 10000; ++i)
        songs.push_back(Json{{"id", i + 1}, {"name", "Song number " + std::to_string(i)}, {"is_cover", i % 3 == 0},
                             {"favorite", i % 50 == 0}, {"tempo_normal", 60 + i % 200}, {"tempo_concert", 62 + i % 200},
                             {"count_to", 1 + i % 12}, {"division", 4}, {"click_order", {2, 1, 1, 1, 3, 0, 1}}});
    Json playlists = Json::array();
    for (int i = 0; i < 1000; ++i) {
        Json order = Json::array();
        for (int k = 0; k < 20; ++k) order.push_back(1 + (i * 20 + k) % 10000);
        playlists.push_back(Json{{"id", i + 1}, {"name", "Playlist " + std::to_string(i)}, {"song_order", order}});
    }
    rvx::restore_library_from_backup(songs, playlists);
}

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
    delete g_dir;
    return 0;
}
