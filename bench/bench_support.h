// Shared by the benchmark programs.
#pragma once
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QTemporaryDir>
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "appcode/models.h"
#include "appcode/utils/application.h"
#include "appcode/queries/queries.h"

namespace rvx::bench {

// The value at fraction p (0 … 1) of the sorted values, nearest rank; 0 for no values.
inline double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t index = std::min(values.size() - 1, static_cast<std::size_t>(p * (values.size() - 1) + 0.5));
    return values[index];
}

// A library of 10,000 songs and 1,000 playlists of 20 songs each, restored once per program into
// the database of a temporary folder. scrambled_names: the names sort in another order than the
// ids; favorites: every 50th song is a favourite.
struct LibraryShape {
    bool scrambled_names = false;
    bool favorites = true;
};
inline void make_library(LibraryShape shape) {
    static std::unique_ptr<QTemporaryDir> dir;
    if (dir) return;
    dir = std::make_unique<QTemporaryDir>();
    initialize_connection_to_db(dir->path());
    SettingQueries q;
    q.init_if_empty();
    validate_database();
    q.fix_if_needed();
    Json songs = Json::array();
    for (int i = 0; i < 10000; ++i)
        songs.push_back(Json{{"id", i + 1}, {"name", "Song number " + std::to_string(shape.scrambled_names ? (i * 7919) % 10000 : i)},
                             {"is_cover", i % 3 == 0}, {"favorite", shape.favorites && i % 50 == 0},
                             {"tempo_normal", 60 + i % 200}, {"tempo_concert", 62 + i % 200}, {"count_to", 1 + i % 12},
                             {"division", 4}, {"click_order", {2, 1, 1, 1, 3, 0, 1}}});
    Json playlists = Json::array();
    for (int i = 0; i < 1000; ++i) {
        Json order = Json::array();
        for (int k = 0; k < 20; ++k) order.push_back(1 + (i * 20 + k) % 10000);
        playlists.push_back(Json{{"id", i + 1}, {"name", "Playlist " + std::to_string(i)}, {"song_order", order}});
    }
    restore_library_from_backup(songs, playlists);
}

// main() of a benchmark program with widgets: the program's Application, on the offscreen platform unless
// QT_QPA_PLATFORM names another.
inline int run_widget_benchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace rvx::bench
