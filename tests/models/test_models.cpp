// Schema, stored forms, display texts and the connection, against real database files.
#include <QFileInfo>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <limits>

#include "queries/db_fixture.h"

namespace rvx::test {
namespace {

using ::testing::HasSubstr;

// Checks the model layer from both sides: values go in through save or the query classes, and most
// are read back with raw SQL, so that a conversion on reading cannot hide what SQLite really
// holds. DbTest gives each database test its own temporary file and application object, and
// start() must run first wherever tables are needed, because it creates them. Rows that a program
// would not write itself are planted with plain UPDATE statements to test the reading side. The
// tests of display texts, UUIDs, error classes and the data folder use no database at all.
class ModelsTest : public DbTest {};

TEST_F(ModelsTest, FreshDatabaseHasTheDeclaredColumnsAndIndexes) {
    start();
    struct Expected {
        const char* table;
        const char* columns;  // name:type:notnull, in table order
    };
    // An added, removed, reordered or retyped column has to be changed here as well, since the
    // whole joined text is compared.
    const Expected expected[] = {
        {"user", "id:INTEGER:1 username:VARCHAR(255):0 device_uuid:TEXT:0 token:TEXT:0"},
        {"setting",
         "id:INTEGER:1 first_run:INTEGER:1 auto_sync:INTEGER:1 lang:VARCHAR(255):1 version:VARCHAR(255):1 "
         "footswitch_settings:JSON:1 sound_settings:JSON:1 preferences:JSON:1"},
        {"song",
         "id:INTEGER:1 name:VARCHAR(255):1 is_cover:INTEGER:1 favorite:INTEGER:1 tempo_normal:INTEGER:1 "
         "tempo_concert:INTEGER:1 count_to:INTEGER:0 division:INTEGER:0 click_order:JSON:1 cdate:DATETIME:1 "
         "mdate:DATETIME:1"},
        {"playlist", "id:INTEGER:1 name:VARCHAR(255):1 description:VARCHAR(255):1 image:BLOB:1 song_order:JSON:1"},
    };
    for (const auto& e : expected) {
        QStringList got;
        for (const auto& row : execute_sql(QString("PRAGMA table_info(\"%1\")").arg(e.table)))
            got << row[1].toString() + ":" + row[2].toString() + ":" + row[3].toString();
        EXPECT_EQ(got.join(' ').toStdString(), e.columns) << e.table;
    }
    // Created in this order by the start-up.
    QStringList tables;
    // SQLite adds a row to sqlite_master for each new table, so on a fresh file the rowid order is
    // the creation order.
    for (const auto& row : execute_sql("SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid"))
        tables << row[0].toString();
    EXPECT_EQ(tables.join(',').toStdString(), "setting,song,playlist,user");
    for (const char* index : {"song_name", "playlist_name"})
        EXPECT_THAT(scalar("SELECT sql FROM sqlite_master WHERE type='index' AND name=?", {index}).toString().toStdString(),
                    HasSubstr("CREATE UNIQUE INDEX"));
    // SQLite keeps the text of the CREATE statement, so this also pins the quoting and the absence
    // of DEFAULT clauses. Without those, a value for each NOT NULL column must be supplied by the
    // program at insert.
    EXPECT_EQ(scalar("SELECT sql FROM sqlite_master WHERE name='song'").toString().toStdString(),
              "CREATE TABLE \"song\" (\"id\" INTEGER NOT NULL PRIMARY KEY, \"name\" VARCHAR(255) NOT NULL, "
              "\"is_cover\" INTEGER NOT NULL, \"favorite\" INTEGER NOT NULL, \"tempo_normal\" INTEGER NOT NULL, "
              "\"tempo_concert\" INTEGER NOT NULL, \"count_to\" INTEGER, \"division\" INTEGER, \"click_order\" "
              "JSON NOT NULL, \"cdate\" DATETIME NOT NULL, \"mdate\" DATETIME NOT NULL)");
}

// The model is held as a function pointer, so the metadata is asked for when the test runs and not
// while the parameter list is being built.
struct StoredFormCase {
    const char* name;
    const ModelMeta& (*model)();
    const char* column;
    Json value;
    const char* stored;  // typeof:value as SQLite holds it (blobs in hex)
};

// Every parameter runs as a test of its own with a new database, so the fixed names "s" and "p"
// never meet the unique indexes.
class StoredFormTest : public DbTest, public ::testing::WithParamInterface<StoredFormCase> {};

// Each value goes through a real insert and is read back raw.
TEST_P(StoredFormTest, IsStoredAsSpecified) {
    start();
    const auto& c = GetParam();
    const ModelMeta& model = c.model();
    // The base record is valid by itself, so the column under test is the one thing that differs.
    // A playlist needs no more than a name, because its other columns have defaults.
    Json data = model.table == "song" ? song_data("s") : Json{{"name", "p"}};
    data[c.column] = c.value;
    Json row = new_record(model, data);
    // A successful save reports one written row and puts the new id into row, which the query
    // below relies on.
    ASSERT_EQ(save(model, row), 1);
    // A column name cannot be a bound parameter, so it is put into the SQL text in quotes, while
    // the id is bound.
    const QString col = QString("\"%1\"").arg(c.column);
    // The storage class is read along with the value because text 140 and integer 140 would
    // otherwise look the same. Blobs go through hex() since their bytes need not be valid text.
    const auto raw = execute_sql(QString("SELECT typeof(%1), CASE typeof(%1) WHEN 'blob' THEN hex(%1) ELSE %1 END "
                                         "FROM \"%2\" WHERE id = ?").arg(col, QString::fromStdString(model.table)),
                                 {QVariant::fromValue<qlonglong>(row["id"].get<qint64>())});
    EXPECT_EQ((raw.at(0)[0].toString() + ":" + raw.at(0)[1].toString()).toStdString(), c.stored);
}

// JSON is stored without blanks, in member order, with non-ASCII characters escaped. A zero
// fraction is dropped from a datetime, a bare date gets midnight, and text that does not parse,
// even for one trailing line break, stays as it is. Integers accept surrounding blanks and single
// underscores, and 120.7 is cut to 120. In a blob, a character that fits one byte becomes that
// byte (é gives E9), while € becomes the six ASCII characters of its escape, 5C7532306163.
INSTANTIATE_TEST_SUITE_P(
    Forms, StoredFormTest,
    ::testing::Values(
        StoredFormCase{"json_compact_ascii", &song_model, "click_order", Json::parse(R"([1, {"ł": "żółw"}])"),
                       R"(text:[1,{"\u0142":"\u017c\u00f3\u0142w"}])"},
        StoredFormCase{"json_member_order", &playlist_model, "song_order", Json::parse(R"({"b":1,"a":2})"),
                       R"(text:{"b":1,"a":2})"},
        StoredFormCase{"datetime_micro", &song_model, "cdate", "2024-03-01 18:22:05.123456",
                       "text:2024-03-01 18:22:05.123456"},
        StoredFormCase{"datetime_zero_fraction", &song_model, "cdate", "2024-03-01 18:22:05.000000",
                       "text:2024-03-01 18:22:05"},
        StoredFormCase{"datetime_date_only", &song_model, "mdate", "2024-03-01", "text:2024-03-01 00:00:00"},
        StoredFormCase{"datetime_unparsable_text", &song_model, "mdate", "yesterday", "text:yesterday"},
        StoredFormCase{"datetime_then_a_line_break", &song_model, "mdate", "2024-01-01\n", "text:2024-01-01\n"},
        StoredFormCase{"datetime_with_time_then_a_line_break", &song_model, "cdate", "2024-01-01 10:00:00\n",
                       "text:2024-01-01 10:00:00\n"},
        StoredFormCase{"int_from_digits", &song_model, "tempo_normal", "140", "integer:140"},
        StoredFormCase{"int_from_digits_with_blanks", &song_model, "count_to", " -7 ", "integer:-7"},
        StoredFormCase{"int_from_digits_with_underscores", &song_model, "count_to", "\t1_000\n", "integer:1000"},
        StoredFormCase{"int_from_whole_number", &song_model, "tempo_concert", 120.0, "integer:120"},
        StoredFormCase{"int_part_of_a_fraction", &song_model, "tempo_concert", 120.7, "integer:120"},
        StoredFormCase{"int_from_bool", &song_model, "division", true, "integer:1"},
        StoredFormCase{"int_largest", &song_model, "tempo_normal", INT64_MAX, "integer:9223372036854775807"},
        StoredFormCase{"bool_by_truth", &song_model, "is_cover", "yes", "integer:1"},
        StoredFormCase{"bool_false", &song_model, "favorite", false, "integer:0"},
        StoredFormCase{"char_from_number", &playlist_model, "description", 15, "text:15"},
        StoredFormCase{"blob_from_text", &playlist_model, "image", "b''\u00e9\u20ac", "blob:622727E95C7532306163"},
        StoredFormCase{"blob_empty_default", &playlist_model, "image", "", "blob:"}),
    [](const auto& info) { return std::string(info.param.name); });

// The label serves both as the failure message and as the name of the song that the case tries to
// create.
struct IntegerRefusal {
    const char* label;
    Json value;
};

// A value that an integer column cannot hold is refused before anything is written.
TEST_F(ModelsTest, IntegerColumnsRefuseWhatIsNoIntegerOfSixtyFourBits) {
    start();
    SongQueries q;
    const qint64 id = *q.create_song(song_data("kept", 120)).id;
    // The double 9223372036854775808.0 is 2^63, one more than the largest signed 64-bit integer. A
    // fraction is refused only as text: the number 120.7 is accepted and cut, the text "120.5" is
    // not. Underscores must stand singly between digits.
    const IntegerRefusal cases[] = {
        {"huge_number", 1e300},
        {"huge_negative_number", -1e300},
        {"just_past_64_bits", 9223372036854775808.0},
        {"infinity", std::numeric_limits<double>::infinity()},
        {"not_a_number", std::numeric_limits<double>::quiet_NaN()},
        {"unsigned_past_64_bits", UINT64_MAX},
        {"digits_then_letters", "12abc"},
        {"underscore_first", "_1"},
        {"underscores_doubled", "1__0"},
        {"underscores_at_the_end", "6_2__  "},
        {"word", "four"},
        {"empty_text", ""},
        {"digits_past_64_bits", "9223372036854775808"},
        {"fraction_as_text", "120.5"},
        {"list", Json::array({120})},
        {"object", Json{{"bpm", 120}}},
    };
    for (const IntegerRefusal& c : cases) {
        // A new capture per case keeps the message of an earlier refusal from satisfying this one.
        StdoutCapture out;
        // The valid new name travels in the same update, so a partly applied change would show up
        // as "changed" in the raw row. The refusal is reported by an empty result and a printed
        // line, not by an exception.
        EXPECT_EQ(q.update_song(id, Json{{"name", "changed"}, {"tempo_normal", c.value}}), std::nullopt) << c.label;
        EXPECT_THAT(out.text(), HasSubstr("datatype mismatch: tempo_normal")) << c.label;
        const auto raw = execute_sql("SELECT name, typeof(tempo_normal), tempo_normal FROM song");
        ASSERT_EQ(raw.size(), 1u);
        EXPECT_EQ(raw[0][0].toString() + " " + raw[0][1].toString() + " " + raw[0][2].toString(),
                  "kept integer 120")
            << c.label;
        // Each label is a new name, so the unique index plays no part in the refusal.
        EXPECT_FALSE(q.create_song(Json{{"name", c.label}, {"tempo_normal", 100}, {"tempo_concert", c.value}}).id)
            << c.label;
        EXPECT_EQ(q.count(), 1) << c.label;
    }
}

// Numbers another program stored in an integer column are read without overflow.
TEST_F(ModelsTest, RealValuesInIntegerColumnsReadBackAsNumbers) {
    start();
    SongQueries().create_song(song_data("odd"));
    // Raw SQL bypasses the program's own conversion. SQLite's integer affinity turns 126.0 into
    // the integer 126, but 1e300 and -9.5e18 lie outside 64 bits and remain REAL.
    sql("UPDATE song SET tempo_normal = 1e300, tempo_concert = 126.0, count_to = -9.5e18");
    const Json row = SongQueries().get_all().at(0);
    EXPECT_EQ(row.at("tempo_normal"), 1e300);
    EXPECT_EQ(row.at("tempo_concert"), 126);
    // Json compares numbers by value, so 126.0 would pass the check above too; the type needs its
    // own check.
    EXPECT_TRUE(row.at("tempo_concert").is_number_integer());
    EXPECT_EQ(row.at("count_to"), -9.5e18);
    // The row keeps the large doubles, but the typed Song cannot. The required tempo falls back to
    // 0 and the nullable count_to becomes empty.
    const Song song = Song::from_row(row);
    EXPECT_EQ(song.tempo_normal, 0);  // no integer: as if absent
    EXPECT_EQ(song.tempo_concert, 126);
    EXPECT_FALSE(song.count_to);
}

// Stored JSON texts go through the one limited parse: what nests too deep reads back as its
// text, as a text that is no JSON does.
TEST_F(ModelsTest, JsonColumnsNestedTooDeepReadBackAsTheirText) {
    start();
    const qint64 id = *PlaylistQueries().create_playlist(Json{{"name", "deep"}}).id;
    const Column& column = playlist_model().column("song_order");
    // The limit itself still parses and one level more does not. The depth of 100000 shows that
    // very deep text is turned away without exhausting the stack.
    const std::pair<std::size_t, bool> cases[] = {
        {JSON_DEPTH_LIMIT, true}, {JSON_DEPTH_LIMIT + 1, false}, {100000, false}};
    for (const auto& [depth, parses] : cases) {
        const std::string text = nested_arrays(depth);
        execute_sql("UPDATE playlist SET song_order = ? WHERE id = ?",
                    {QString::fromStdString(text), QVariant::fromValue<qlonglong>(id)});
        // The value is read once through the query class and once by calling from_db directly, and
        // both must treat the limit alike.
        for (const Json& read : {PlaylistQueries().get_all().at(0).at("song_order"),
                                 from_db(column, QString::fromStdString(text))}) {
            EXPECT_EQ(read.is_array(), parses) << depth;
            if (!parses) EXPECT_EQ(read, text) << depth;
        }
        // Neither nested arrays nor a plain text yields song ids, so the list is empty in all
        // three cases and nothing is thrown.
        EXPECT_TRUE(PlaylistQueries().get_by_id(id).song_ids().empty()) << depth;
    }
}

struct UuidCase {
    Json value;
    const char* stored;
};

// Writing drops hyphens and braces and lowers the case, so one UUID has one stored text. Text that
// is no UUID is written unchanged.
TEST_F(ModelsTest, UuidColumnsStoreThirtyTwoHexDigits) {
    start();
    const UuidCase cases[] = {
        {"6BA7B810-9DAD-11D1-80B4-00C04FD430C8", "6ba7b8109dad11d180b400c04fd430c8"},
        {"{6ba7b810-9dad-11d1-80b4-00c04fd430c8}", "6ba7b8109dad11d180b400c04fd430c8"},
        {"6ba7b8109dad11d180b400c04fd430c8", "6ba7b8109dad11d180b400c04fd430c8"},
        {"not-a-uuid", "not-a-uuid"},
    };
    for (const auto& c : cases) {
        // The start-up has already added a user row; with it gone, the query without a WHERE
        // clause can only see the row saved here.
        sql("DELETE FROM \"user\"");
        Json row = new_record(user_model(), Json{{"token", c.value}});
        ASSERT_EQ(save(user_model(), row), 1);
        EXPECT_EQ(scalar("SELECT token FROM \"user\"").toString().toStdString(), c.stored) << c.value;
    }
    // Read back in the hyphenated form; a stored text that is no UUID makes the read fail.
    sql("UPDATE \"user\" SET token = '6ba7b8109dad11d180b400c04fd430c8'");
    EXPECT_EQ(UserQueries().get_data()->token->toString(QUuid::WithoutBraces).toStdString(),
              "6ba7b810-9dad-11d1-80b4-00c04fd430c8");
    sql("UPDATE \"user\" SET token = 'not-a-uuid'");
    // Writing let this same text through in the last case above, so a bad UUID is noticed only
    // when the row is read.
    EXPECT_THROW(select_rows(user_model()), DatabaseError);
}

TEST_F(ModelsTest, NewRecordsTakeTheirDefaults) {
    start();
    Playlist p = PlaylistQueries().create_playlist(Json{{"name", "only a name"}});
    ASSERT_TRUE(p.id);
    // The type is checked as well as the length, because an empty text would also have length 0.
    const auto raw = execute_sql("SELECT description, typeof(image), length(image), song_order FROM playlist");
    EXPECT_EQ(raw[0][0].toString(), "");
    EXPECT_EQ(raw[0][1].toString(), "blob");
    EXPECT_EQ(raw[0][2].toInt(), 0);
    EXPECT_EQ(raw[0][3].toString(), "[]");

    Json data = song_data("no count");
    // song_data supplies both members, so they are removed to show that the nullable columns stay
    // NULL and are not given a default on insert.
    data.erase("count_to");
    data.erase("division");
    Song s = SongQueries().create_song(data);
    EXPECT_FALSE(s.count_to);
    EXPECT_FALSE(s.division);
    EXPECT_EQ(scalar("SELECT count(*) FROM song WHERE count_to IS NULL AND division IS NULL").toInt(), 1);
    // song_data has no cdate, so the insert must have filled in one that parses.
    EXPECT_TRUE(normalize_datetime(s.cdate.toStdString()));
}

// The key has no AUTOINCREMENT, so SQLite hands out the highest existing id plus one. With songs 1
// and 2, deleting 2 gives the next song id 2 again, and an id remembered from before the deletion
// then names a different song.
TEST_F(ModelsTest, HighestIdIsGivenAgainAfterItsRowIsDeleted) {
    start();
    SongQueries q;
    q.create_song(song_data("a"));
    const Song b = q.create_song(song_data("b"));
    q.remove(*b.id);
    EXPECT_EQ(q.create_song(song_data("c")).id, b.id);
}

// Letter case counts in the unique index, so "Name" and "name" can exist side by side.
TEST_F(ModelsTest, UniqueNamesCompareExactly) {
    start();
    SongQueries q;
    EXPECT_TRUE(q.create_song(song_data("Name")).id);
    EXPECT_TRUE(q.create_song(song_data("name")).id);
    StdoutCapture out;
    // save is called directly here because it exposes the row, which gains an id only when the
    // insert succeeds.
    Json row = new_record(song_model(), song_data("Name"));
    EXPECT_EQ(save(song_model(), row), std::nullopt);
    EXPECT_FALSE(row.contains("id"));
    EXPECT_THAT(out.text(), HasSubstr("UNIQUE constraint failed: song.name"));
    EXPECT_EQ(q.count(), 2);
}

struct SongDetailsCase {
    Json count_to, division;
    const char* details;
};

// A missing or zero division is shown as 4, while one without a display text, such as 5, gives
// None. A missing count gives None too. Triplet values are shown by their base, so 12 becomes 8t
// and 3 becomes 2t.
TEST(DetailsTest, SongDetailsJoinCountDivisionAndTempi) {
    const SongDetailsCase cases[] = {
        {7, 12, "7 | 8t | 100 | 110"}, {4, nullptr, "4 | 4 | 100 | 110"}, {4, 0, "4 | 4 | 100 | 110"},
        {3, 5, "3 | None | 100 | 110"}, {nullptr, 16, "None | 16 | 100 | 110"}, {4, 3, "4 | 2t | 100 | 110"},
    };
    for (const auto& c : cases) {
        const Json row{{"count_to", c.count_to}, {"division", c.division}, {"tempo_normal", 100}, {"tempo_concert", 110}};
        EXPECT_EQ(song_details(row).toStdString(), c.details) << row.dump();
        // The raw row and the typed Song lead to the text by separate routes, which must agree.
        Song s = Song::from_row(row);
        s.add_details();
        EXPECT_EQ(s.details->toStdString(), c.details);
    }
}

// Entries are counted, not distinct songs, so 3, 3, 9 gives 3. No song is looked up.
TEST(DetailsTest, PlaylistDetailsCountEveryEntry) {
    EXPECT_EQ(playlist_details(Json{{"song_order", {3, 3, 9}}}).toStdString(), "Songs: 3");
    EXPECT_EQ(playlist_details(Json{{"song_order", Json::array()}}).toStdString(), "Songs: 0");
}

TEST(Uuid1Test, IsTimeBasedWithARandomMulticastNode) {
    const QUuid a = uuid1(), b = uuid1();
    EXPECT_EQ(a.version(), QUuid::Time);
    EXPECT_EQ(a.variant(), QUuid::DCE);
    // Node = last 6 bytes; the multicast bit marks a node id that is no hardware address.
    EXPECT_TRUE(a.data4[2] & 0x01);
    // The node differs between two calls in the same process, so it cannot be used to recognise a
    // device.
    EXPECT_NE(QByteArray(reinterpret_cast<const char*>(a.data4) + 2, 6),
              QByteArray(reinterpret_cast<const char*>(b.data4) + 2, 6));
    EXPECT_NE(a, b);
    // The usual 36 characters less four hyphens leave 32.
    EXPECT_EQ(uuid_stored_form(a).size(), 32);
}

TEST_F(ModelsTest, FileIsCreatedForItsOwnerOnlyAndKeepsDataAcrossConnections) {
    EXPECT_FALSE(QFileInfo::exists(path()));  // not touched before the first statement
    start();
    struct stat st {};
    ASSERT_EQ(::stat(path().toLocal8Bit().constData(), &st), 0);
    // The mask removes the file type bits from st_mode, leaving read and write for the owner and
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    SongQueries().create_song(song_data("kept"));
    reopen();
    EXPECT_TRUE(SongQueries().get_song_by_name("kept"));
}

TEST_F(ModelsTest, ErrorsBeforeBindingAndOnAnUnopenableFile) {
    // Setting the connection accepts the missing folder without complaint; the error appears with
    // the first statement that has to open the file.
    initialize_connection_to_db(dir.filePath("no/such/folder"));
    EXPECT_THROW(SettingQueries().init_if_empty(), OperationalError);
}

TEST(ErrorFamilyTest, SqliteCodeDecidesTheClass) {
    // SQLite's extended codes carry the primary code in their low byte: 2067 & 255 is 19, so both
    // count as integrity errors. Codes outside the two special groups end up as the general class.
    const std::pair<int, const char*> cases[] = {
        {19, "integrity"}, {2067, "integrity"}, {1, "operational"}, {5, "operational"}, {8, "operational"},
        {13, "operational"}, {11, "database"}, {-1, "database"}};
    for (const auto& [code, kind] : cases) {
        // The text stays empty if nothing is thrown, so a call that merely returns fails the
        // comparison.
        std::string got;
        try {
            raise_sqlite_error(code, "x");
        } catch (const IntegrityError&) {
            got = "integrity";
        } catch (const OperationalError&) {
            got = "operational";
        } catch (const DatabaseError&) {
            got = "database";
        }
        EXPECT_EQ(got, kind) << code;
    }
}

TEST(UserDataDirTest, IsMainUnderTheConfigFolder) {
    QTemporaryDir tmp;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", tmp.path().toUtf8());
    EXPECT_EQ(user_data_dir(), tmp.filePath("main"));
    // Nothing in the test makes this folder, so asking for the path must also create it.
    EXPECT_TRUE(QFileInfo(tmp.filePath("main")).isDir());
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(user_data_dir(), QDir::homePath() + "/.config/main");
    qputenv("XDG_CONFIG_HOME", saved);
}

}  // namespace
}  // namespace rvx::test
