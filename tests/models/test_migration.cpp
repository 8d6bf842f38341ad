// Old databases made with raw SQL: the structure check, the column addition and the save repair.
#include <gmock/gmock.h>

#include "queries/db_fixture.h"

namespace rvx::test {
namespace {

using ::testing::HasSubstr;

// Each test builds an outdated song table by hand, then opens it with validate_database or with an
// ordinary query, and compares the structure and the rows afterwards.
class MigrationTest : public DbTest {
protected:
    // A song table of an older release lacking `missing`, with two rows, then the other tables.
    void old_song_table(const std::string& missing, const QString& extra = {}, const QString& extra_value = {}) {
        // Four parallel lists: one position stands for the same column in the definition, the
        // column list and both rows, so they have to grow together.
        QStringList defs, cols, vals1, vals2;
        // Has to cover every column of the song model. A column added to the model but not here
        // makes all.at throw, except in a test that leaves that very column out.
        const std::map<std::string, std::pair<QString, std::pair<QString, QString>>> all = {
            {"id", {"INTEGER NOT NULL PRIMARY KEY", {"1", "2"}}},
            {"name", {"VARCHAR(255) NOT NULL", {"'one'", "'two'"}}},
            {"is_cover", {"INTEGER NOT NULL", {"0", "1"}}},
            {"favorite", {"INTEGER NOT NULL", {"0", "0"}}},
            {"tempo_normal", {"INTEGER NOT NULL", {"100", "120"}}},
            {"tempo_concert", {"INTEGER NOT NULL", {"101", "121"}}},
            {"count_to", {"INTEGER", {"4", "3"}}},
            {"division", {"INTEGER", {"4", "8"}}},
            {"click_order", {"JSON NOT NULL", {"'[2,1,1,1]'", "'[2,1,1]'"}}},
            {"cdate", {"DATETIME NOT NULL", {"'2020-01-01 10:00:00'", "'2020-01-02 10:00:00'"}}},
            {"mdate", {"DATETIME NOT NULL", {"'2020-01-01 10:00:00'", "'2020-01-02 10:00:00'"}}},
        };
        for (const Column& c : song_model().columns) {
            // An empty name matches no column, so passing one builds the complete table.
            if (c.name == missing) continue;
            const auto& [type, values] = all.at(c.name);
            defs << QString("\"%1\" %2").arg(QString::fromStdString(c.name), type);
            cols << QString::fromStdString(c.name);
            vals1 << values.first;
            vals2 << values.second;
        }
        if (!extra.isEmpty()) {
            defs << extra;
            // extra is a full column definition; the part before its first space is the name,
            // quotes included, as the INSERT needs it.
            cols << extra.section(' ', 0, 0);
            vals1 << extra_value;
            vals2 << extra_value;
        }
        sql("CREATE TABLE \"song\" (" + defs.join(", ") + ")");
        // The unique index is made separately from the table, so a rebuild that drops the table
        // loses the index too and has to create it again.
        sql("CREATE UNIQUE INDEX \"song_name\" ON \"song\" (\"name\")");
        sql("INSERT INTO song (" + cols.join(",") + ") VALUES (" + vals1.join(",") + "), (" + vals2.join(",") + ")");
        SettingQueries().init_if_empty();
    }
    static std::string column_sql() {
        QStringList got;
        // Fields 1, 2 and 3 of a table_info row are name, type and the NOT NULL flag, so a
        // nullable integer column reads as division:INTEGER:0.
        for (const auto& row : execute_sql("PRAGMA table_info(\"song\")"))
            got << row[1].toString() + ":" + row[2].toString() + ":" + row[3].toString();
        return got.join(' ').toStdString();
    }
};

TEST_F(MigrationTest, NullableColumnIsAddedEmptyWithItsLines) {
    old_song_table("division");
    // The capture has to exist before the call whose lines it collects.
    StdoutCapture out;
    validate_database();
    EXPECT_EQ(out.text(), "Missing columns, need to make migration:\n['division']\nsong division\n");
    // The new column stands at the end of the table, not at its place in the model, so code must
    // not depend on column positions.
    EXPECT_THAT(column_sql(), testing::EndsWith("division:INTEGER:0"));
    EXPECT_EQ(scalar("SELECT count(*) FROM song WHERE division IS NULL").toInt(), 2);
}

TEST_F(MigrationTest, NotNullColumnGetsItsDefaultEveryRowKeptAndTheIndexRebuilt) {
    old_song_table("click_order");
    // The rebuild uses this name for its working table, so it has to clear a leftover before it
    // can start.
    sql("CREATE TABLE \"song__tmp__\" (x)");  // left behind by an interrupted rebuild
    validate_database();
    EXPECT_THAT(column_sql(), testing::EndsWith("click_order:JSON:1"));
    // One [] for each of the two old rows: the default was written into rows that had no value for
    // the column.
    EXPECT_EQ(scalar("SELECT group_concat(click_order, ';') FROM song").toString(), "[];[]");
    EXPECT_EQ(scalar("SELECT group_concat(name) FROM song ORDER BY id").toString(), "one,two");
    EXPECT_EQ(scalar("SELECT count(*) FROM sqlite_master WHERE name='song_name'").toInt(), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM sqlite_master WHERE name='song__tmp__'").toInt(), 0);
    // The rebuilt table refuses an empty click_order and a repeated name like a fresh one.
    EXPECT_THROW(sql("INSERT INTO song (name, is_cover, favorite, tempo_normal, tempo_concert, cdate, mdate) "
                     "VALUES ('x', 0, 0, 1, 1, 'a', 'a')"),
                 IntegrityError);
    // The repeated name is refused by the rebuilt unique index, and create_song reports this with
    // an empty id and not with an exception.
    EXPECT_FALSE(SongQueries().create_song(song_data("one")).id);
}

TEST_F(MigrationTest, MissingDateTimeIsOneMomentForEveryRow) {
    old_song_table("cdate");
    validate_database();
    // DISTINCT folds equal values, so a single result for two rows means that both got the same
    // moment. Taking the time anew for each row could give two.
    const auto rows = execute_sql("SELECT DISTINCT cdate FROM song");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(normalize_datetime(rows[0][0].toString().toStdString()));
}

TEST_F(MigrationTest, RequiredColumnWithoutDefaultIsRefusedAndNothingChanges) {
    // tempo_normal is NOT NULL and has no default, so there is no value to give the existing rows.
    old_song_table("tempo_normal");
    const std::string before = column_sql();
    try {
        validate_database();
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_STREQ(e.what(), "tempo_normal is not null but has no default");
    }
    // The refusal must come before any change to the table; comparing the description taken
    // beforehand would reveal a half-done one.
    EXPECT_EQ(column_sql(), before);
    EXPECT_EQ(SongQueries().count(), 2);
}

TEST_F(MigrationTest, ExtraColumnIsKeptAndARowItRefusesIsReportedAsADebugLine) {
    // Nothing is missing here, but the table has a column that the model does not know. It is NOT
    // NULL without a default, so an insert that does not name it is refused by SQLite.
    old_song_table("", "\"legacy\" TEXT NOT NULL", "'old'");
    validate_database();
    EXPECT_THAT(column_sql(), HasSubstr("legacy:TEXT:1"));
    StdoutCapture out;
    EXPECT_FALSE(SongQueries().create_song(song_data("new")).id);
    EXPECT_THAT(out.text(), HasSubstr("NOT NULL constraint failed: song.legacy"));
}

// A rebuild that fails half-way leaves the table and its rows as they were.
TEST_F(MigrationTest, FailedRebuildRollsBackTheWholeAddition) {
    old_song_table("click_order");
    // Tables and views share one namespace, so the view occupies the working name, and the attempt
    // to clear it fails inside the rebuild.
    sql("CREATE VIEW \"song__tmp__\" AS SELECT 1");  // DROP TABLE refuses a view
    EXPECT_THROW(validate_database(), OperationalError);
    // All three parts have to be back: the old structure, both rows and the unique index.
    EXPECT_THAT(column_sql(), testing::Not(HasSubstr("click_order")));
    EXPECT_EQ(scalar("SELECT group_concat(name) FROM song ORDER BY id").toString(), "one,two");
    EXPECT_EQ(scalar("SELECT count(*) FROM sqlite_master WHERE name='song_name'").toInt(), 1);
}

TEST_F(MigrationTest, InsertMeetingAMissingColumnAddsItAndStoresTheRow) {
    old_song_table("count_to");
    StdoutCapture out;
    // validate_database is not called here. The insert itself meets the missing column, adds it
    // and is then repeated, so the caller gets a song with an id.
    const Song s = SongQueries().create_song(song_data("three"));
    EXPECT_TRUE(s.id);
    EXPECT_EQ(out.text(), "Adding column 'count_to' to model 'song'\ncolumn 'count_to' addded\n");
    EXPECT_EQ(scalar("SELECT count_to FROM song WHERE name='three'").toInt(), 4);
}

// An update that names a missing column is not repaired, but its failure is reported.
TEST_F(MigrationTest, UpdateMeetingAMissingColumnThrows) {
    old_song_table("mdate");
    // The change holds the name alone, yet the update fails on mdate, so the statement involves
    // that column as well.
    EXPECT_THROW(SongQueries().update_song(1, Json{{"name", "renamed"}}), OperationalError);
    EXPECT_EQ(scalar("SELECT name FROM song WHERE id=1").toString(), "one");
}

// SQLite reads a missing column named in double quotes as that text ("count_to"): no integer, so
// the update of an integer column is refused before the statement runs, and stores nothing.
TEST_F(MigrationTest, UpdateMeetingAMissingIntegerColumnStoresNothing) {
    old_song_table("count_to");
    // The refusal arrives as an empty result and not as an exception, unlike the missing mdate
    // above, so a caller has to test the return value.
    EXPECT_EQ(SongQueries().update_song(1, Json{{"name", "renamed"}}), std::nullopt);
    EXPECT_EQ(scalar("SELECT name FROM song WHERE id=1").toString(), "one");
}

}  // namespace
}  // namespace rvx::test
