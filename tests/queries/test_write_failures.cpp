// A busy, read-only or full database gives a reported failure and loses nothing.
#include <QSqlError>
#include <QSqlQuery>
#include <gmock/gmock.h>
#include <unistd.h>

#include <functional>

#include "queries/db_fixture.h"

namespace rvx::test {
namespace {

class WriteFailureTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        start();
        songs.create_song(song_data("kept"));
        playlists.create_playlist(Json{{"name", "list"}, {"song_order", {1}}});
    }
    void expect_library_unchanged() {
        EXPECT_EQ(songs.count(), 1);
        EXPECT_TRUE(songs.get_song_by_name("kept"));
        EXPECT_EQ(playlists.count(), 1);
    }
    static Json many_songs(int n) {
        Json rows = Json::array();
        for (int i = 0; i < n; ++i) rows.push_back(song_data("restored song with a long name " + std::to_string(i)));
        return rows;
    }
    SongQueries songs;
    PlaylistQueries playlists;
};

// Another connection holds the write lock past the busy timeout (shortened here from 5 s).
TEST_F(WriteFailureTest, BusyDatabase) {
    const ScopedBusyTimeout short_wait(std::chrono::milliseconds(100));
    reopen();  // the handle takes the timeout when it is bound
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "write_failure_blocker");
        other.setDatabaseName(path());
        ASSERT_TRUE(other.open());
        QSqlQuery lock(other);
        ASSERT_TRUE(lock.exec("BEGIN IMMEDIATE")) << lock.lastError().text().toStdString();
        try {
            songs.create_song(song_data("late"));
            ADD_FAILURE() << "no error";
        } catch (const OperationalError& e) {
            EXPECT_EQ(e.sqlite_code(), 5);
        }
        EXPECT_THROW(restore_library_from_backup(many_songs(3), Json::array()), OperationalError);
        lock.exec("ROLLBACK");
        other.close();
    }
    QSqlDatabase::removeDatabase("write_failure_blocker");
    expect_library_unchanged();
    EXPECT_FALSE(songs.get_song_by_name("late"));
}

TEST_F(WriteFailureTest, ReadOnlyDatabase) {
    if (::geteuid() == 0) {
        sql("PRAGMA query_only = ON");  // root writes through file permissions
    } else {
        QFile::setPermissions(path(), QFileDevice::ReadOwner);
        reopen();
    }
    EXPECT_THROW(songs.create_song(song_data("new")), OperationalError);
    EXPECT_THROW(SettingQueries().update_settings(Json{{"lang", "DE"}}), OperationalError);
    EXPECT_THROW(UserQueries().logout(), OperationalError);
    EXPECT_THROW(restore_library_from_backup(many_songs(3), Json::array()), OperationalError);
    expect_library_unchanged();
    EXPECT_EQ(SettingQueries().get_setting("lang"), "EN");
}

TEST_F(WriteFailureTest, FullDatabase) {
    const int pages = scalar("PRAGMA page_count").toInt();
    sql(QString("PRAGMA max_page_count = %1").arg(pages + 2));
    int stored = 0;
    try {
        for (; stored < 10000; ++stored) songs.create_song(song_data("filler " + std::to_string(stored)));
        FAIL() << "the database never filled";
    } catch (const OperationalError& e) {
        EXPECT_EQ(e.sqlite_code(), 13);
    }
    EXPECT_EQ(songs.count(), 1 + stored);  // every reported save is there, the failed one is not
    sql("DELETE FROM song WHERE name LIKE 'filler %'");
    EXPECT_THROW(restore_library_from_backup(many_songs(2000), Json::array()), OperationalError);
    expect_library_unchanged();
}

// A write the database refuses (a constraint) stores nothing, and every update says so instead of
// handing back the record as if it were stored.
TEST_F(WriteFailureTest, RefusedUpdateTellsTheCaller) {
    struct Case {
        const char* table;
        std::function<bool()> update;  // true: the update reports a stored record
        const char* check;             // a query whose value must stay as it was
    };
    const qint64 song = *songs.get_song_by_name("kept")->id;
    const qint64 list = *playlists.get_playlist_by_name("list")->id;
    const Case cases[] = {
        {"song", [&] { return songs.update_song(song, Json{{"name", "renamed"}}).has_value(); }, "SELECT name FROM song"},
        {"playlist", [&] { return playlists.update_playlist(list, Json{{"song_order", {1, 1}}}).has_value(); },
         "SELECT song_order FROM playlist"},
        {"setting", [] { return SettingQueries().update_settings(Json{{"lang", "DE"}}); }, "SELECT lang FROM setting"},
        {"user", [] { return UserQueries().update_token("anna", QUuid::createUuid()).has_value(); },
         "SELECT username FROM \"user\""},
    };
    for (const Case& c : cases) {
        const QVariant before = scalar(c.check);
        sql(QString("CREATE TRIGGER refuse BEFORE UPDATE ON \"%1\" BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(c.table));
        EXPECT_FALSE(c.update()) << c.table;
        EXPECT_EQ(scalar(c.check), before) << c.table;
        sql("DROP TRIGGER refuse");
        EXPECT_TRUE(c.update()) << c.table;
    }
}

// An older file whose names are unique regardless of letter case: the rename to another song's name
// in other letters is refused.
TEST_F(WriteFailureTest, RenameRefusedByAnIndexIgnoringCase) {
    sql("CREATE UNIQUE INDEX song_name_nocase ON song (name COLLATE NOCASE)");
    const qint64 other = *songs.create_song(song_data("Other")).id;
    EXPECT_FALSE(songs.update_song(other, Json{{"name", "KEPT"}}));
    EXPECT_EQ(songs.get_by_id(other).name, "Other");
    EXPECT_TRUE(songs.update_song(other, Json{{"name", "Another"}}));
}

}  // namespace
}  // namespace rvx::test
