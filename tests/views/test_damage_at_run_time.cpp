// A page of the database damaged while the program runs: the screen that reads it shows the
// engine's reason in the error box instead of ending the program, stays usable, and nothing is
// written to the file.
#include <gmock/gmock.h>

#include <QFile>
#include <QTest>
#include <QtEndian>
#include <random>

#include "appcode/models.h"
#include "appcode/queries/backup_restore.h"
#include "appcode/views/screens/library_list_screen.h"
#include "appcode/views/screens/screen_header.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/lists.h"
#include "views/app_fixture.h"

namespace rvx::test {
namespace {

using ::testing::ElementsAre;

QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct DamageCase {
    const char* name;
    const char* table;        // whose root page is overwritten
    const char* damaged;      // the list screen that reads it
    const char* intact;       // the other one, which still lists its rows
    size_t intact_rows;
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamageAtRunTime : public RunningAppTest, public ::testing::WithParamInterface<DamageCase> {
protected:
    // 300 songs and 40 playlists: each table spans several pages, so its root is an inner page.
    static void fill_library() {
        Json songs = Json::array();
        for (int i = 1; i <= 300; ++i)
            songs.push_back(Json{{"id", i}, {"name", "Song " + std::to_string(i) + " of a long enough name"},
                                 {"tempo_normal", 100}, {"tempo_concert", 110}, {"count_to", 4}, {"division", 4},
                                 {"click_order", {2, 1, 1, 1}}});
        Json playlists = Json::array();
        for (int i = 1; i <= 40; ++i)
            playlists.push_back(Json{{"id", i}, {"name", "Playlist " + std::to_string(i)},
                                     {"description", std::string(200, 'd')}, {"song_order", {1, 2, 3}}});
        restore_library_from_backup(songs, playlists);
    }
    // Overwrites the root page of table in the file under the running program, as a failing card
    // does. The change counter of the file's header is raised as by any other writer, so the
    // program's connection drops the pages it holds in memory and reads the file again.
    void damage(const std::string& table) {
        const auto rows = execute_sql("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = ?",
                                      {QString::fromStdString(table)});
        ASSERT_EQ(rows.size(), 1u);
        const int page = rows[0][0].toInt();
        ASSERT_GT(page, 1);
        QFile file(app->user_data_dir + "/rytmovex.db");
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        std::mt19937 gen(7);
        QByteArray noise(4096, '\0');
        for (char& b : noise) b = static_cast<char>(gen() & 0xFF);
        file.seek(qint64(page - 1) * 4096);
        file.write(noise);
        file.seek(24);
        const quint32 counter = qFromBigEndian<quint32>(file.read(4).constData());
        uchar raised[4];
        qToBigEndian(counter + 1, raised);
        file.seek(24);
        file.write(reinterpret_cast<const char*>(raised), 4);
    }
    LibraryListScreen* open_list(const char* name) {
        EXPECT_TRUE(ScreenHelper::open(name));
        return qobject_cast<LibraryListScreen*>(current_screen());
    }
};

TEST_P(DamageAtRunTime, TheListShowsTheReasonStaysUsableAndNothingIsWritten) {
    const DamageCase& c = GetParam();
    build();
    fill_library();
    ASSERT_NE(show_tab("tab_settings"), nullptr);
    damage(c.table);
    if (HasFatalFailure()) return;
    const QString db = app->user_data_dir + "/rytmovex.db";
    const QByteArray damaged = read_file(db);
    const int version = data_version();

    // Opened through the screen manager's fade, whose end (a timer of the event loop) builds it.
    LibraryListScreen* screen = open_list(c.damaged);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(wait_until([&] { return !errors.empty(); }));
    EXPECT_THAT(errors, ElementsAre("database disk image is malformed"));
    EXPECT_EQ(sm()->current(), c.damaged);
    EXPECT_TRUE(screen->target_rv->data().empty());

    // Still usable: back to the settings tab, and the other list reads its rows.
    QTest::mouseClick(screen->back_button(), Qt::LeftButton);
    EXPECT_EQ(current_screen()->name(), "hub");
    LibraryListScreen* other = open_list(c.intact);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->target_rv->data().size(), c.intact_rows);
    QTest::mouseClick(other->back_button(), Qt::LeftButton);
    EXPECT_EQ(current_screen()->name(), "hub");

    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(data_version(), version);
    EXPECT_EQ(read_file(db), damaged);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, DamageAtRunTime,
    ::testing::Values(DamageCase{"songs", "song", "screen_song_list", "screen_playlist_list", 40},
                      DamageCase{"playlists", "playlist", "screen_playlist_list", "screen_song_list", 300}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rvx::test
