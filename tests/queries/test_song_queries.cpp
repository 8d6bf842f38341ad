// Songs and favourites on a real file.
#include <gmock/gmock.h>
#include <cctype>
#include <set>

#include "queries/db_fixture.h"

namespace rvx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Every test gets a fresh file with the tables already made. UserQueriesTest, by contrast, calls
// start() itself, because one of its tests needs the state before that call.
class SongQueriesTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        start();
    }
    // Keeps the order of the rows, so a comparison checks both the filter and the sort. A row
    // without a name makes at() throw and fails the test.
    static std::vector<std::string> names(const std::vector<Json>& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r.at("name"));
        return out;
    }
    // Tempo 120 with {2, 1} is stored under the name "120\n[2, 1]", the text by which tests find
    // it again. The returned object is read after the call on purpose: create_favorites writes
    // "favorite" and "is_cover" into it. No division is given here.
    Json favourite(int tempo, std::vector<int> pattern) {
        QStringList parts;
        for (int p : pattern) parts << QString::number(p);
        Json data{{"name", std::to_string(tempo) + "\n[" + parts.join(", ").toStdString() + "]"},
                  {"tempo_normal", tempo}, {"tempo_concert", tempo}, {"count_to", pattern.size()},
                  {"click_order", pattern}};
        q.create_favorites(data);
        return data;
    }
    SongQueries q;
};

TEST_F(SongQueriesTest, ListFiltersLeaveFavouritesOutByDefault) {
    q.create_song(song_data("cover", 100, true));
    q.create_song(song_data("own", 100, false));
    favourite(120, {2, 1, 1, 1});
    struct Case {
        SongListOptions options;
        std::vector<std::string> expected;
    };
    // A favourite counts as not a cover, so it appears with covers = false once without_favorites
    // is off. It comes first because the digit 1 sorts before the letters.
    const Case cases[] = {
        {{}, {"cover", "own"}},
        {{.covers = true}, {"cover"}},
        {{.covers = false}, {"own"}},
        {{.without_favorites = false}, {"120\n[2, 1, 1, 1]", "cover", "own"}},
        {{.covers = false, .without_favorites = false}, {"120\n[2, 1, 1, 1]", "own"}},
    };
    for (const auto& c : cases) EXPECT_EQ(names(q.get_all_songs(c.options)), c.expected);
    const auto rows = q.get_all_songs();
    EXPECT_EQ(rows[0].at("details"), "4 | 4 | 100 | 105");
    EXPECT_EQ(rows[0].size(), 12u);  // every column plus details
}

TEST_F(SongQueriesTest, NameOrderFoldsAsciiOnlyUnlessCaseSensitive) {
    for (const char* n : {"\u0141ania", "B", "a", "c"}) q.create_song(song_data(n));
    EXPECT_THAT(names(q.get_all_songs()), ElementsAre("a", "B", "c", "\u0141ania"));
    EXPECT_THAT(names(q.get_all_songs({.case_sensitive = true})), ElementsAre("B", "a", "c", "\u0141ania"));
}

// The lists sort in the program, not in SQL: the result must be the engine's ORDER BY LOWER("name"),
// with names equal but for letter case (ties) in the engine's order, and stored ids out of name order.
TEST_F(SongQueriesTest, NameOrderMatchesTheEnginesLowerOrderTiesIncluded) {
    Json rows = Json::array();
    int i = 0;
    // "[" and "_" lie between the upper and lower case letters in ASCII, so folding to upper case
    // would put these names after the letters instead of before them. "song 10" must precede "song
    // 9", as text and not as numbers.
    for (std::string base : {"ab", "ab c", "abc", "a", "_x", "[x", "z", "\u0141x", "\u00e9a", "song 10", "song 9"}) {
        std::string upper = base, capital = base;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        capital[0] = upper[0];
        // The set drops equal spellings: for "a" the upper and capital forms are both "A". A
        // repeated name would make the whole restore fail.
        for (const std::string& name : std::set<std::string>{base, upper, capital}) {
            Json row = song_data(name);
            // 101 is prime and there are fewer than 101 rows, so the ids never repeat: 1, 38, 75,
            // 11 and so on. They follow neither name order nor insertion order.
            row["id"] = 1 + (i * 37) % 101;
            // Of the three spellings of "ab" (i = 0, 1, 2) only the first is a favourite, so the
            // list without favourites still holds a tie.
            row["favorite"] = i % 3 == 0;
            rows.push_back(row);
            ++i;
        }
    }
    // A restore keeps the ids given in the rows, which the comparison depends on.
    q.restore_from_backup(rows);
    // There is no second sort key, so ties come in the order the engine itself picks. That is the
    // order the lists have to reproduce.
    const auto engine_ids = [](const QString& where) {
        std::vector<qint64> ids;
        for (const auto& r : execute_sql("SELECT id FROM song WHERE " + where + " ORDER BY LOWER(name)"))
            ids.push_back(r.at(0).toLongLong());
        return ids;
    };
    const auto ids = [](const std::vector<Json>& list) {
        std::vector<qint64> out;
        for (const Json& r : list) out.push_back(r.at("id"));
        return out;
    };
    EXPECT_EQ(ids(q.get_all_songs()), engine_ids("favorite = 0"));
    EXPECT_EQ(ids(q.get_all_songs({.covers = false, .without_favorites = false})), engine_ids("is_cover = 0"));
    EXPECT_EQ(ids(q.get_favorites()), engine_ids("favorite = 1"));
}

TEST_F(SongQueriesTest, FavouritesAreStoredWithTheDefaultDivisionAndSortAsText) {
    Json data = favourite(120, {2, 1, 1, 1});
    EXPECT_EQ(data["favorite"], true);
    EXPECT_EQ(data["is_cover"], false);
    favourite(60, {3, 1});
    // As text "1" precedes "6", so 120 comes before 60.
    EXPECT_THAT(names(q.get_favorites()), ElementsAre("120\n[2, 1, 1, 1]", "60\n[3, 1]"));
    EXPECT_THAT(names(q.get_favorites_for_metronome()), ElementsAre("120\n[2, 1, 1, 1]", "60\n[3, 1]"));
    // The data held no division, so both values of 4 were filled in while storing.
    EXPECT_EQ(scalar("SELECT group_concat(division) FROM song").toString(), "4,4");
}

TEST_F(SongQueriesTest, RemoveFromFavoriteDeletesOnlyThatFavourite) {
    q.create_song(song_data("plain"));
    favourite(120, {2, 1});
    favourite(90, {2, 1});
    // "plain" exists but is not a favourite. The call has to refuse it and leave the song in
    // place, which the count of 2 at the end confirms.
    EXPECT_THROW(q.remove_from_favorite("plain"), DoesNotExist);
    q.remove_from_favorite("90\n[2, 1]");
    EXPECT_THAT(names(q.get_favorites()), ElementsAre("120\n[2, 1]"));
    EXPECT_EQ(q.count(), 2);
}

TEST_F(SongQueriesTest, ListOfIdsKeepsFirstOccurrenceOrderAndDropsUnknownIds) {
    std::vector<qint64> ids;
    for (const char* n : {"s1", "s2", "s3", "s4", "s5"}) ids.push_back(*q.create_song(song_data(n)).id);
    // Asks for s5, s3, s5 again and an id that has no row. The repeat and the unknown id both
    // vanish, and the rest keeps the order of the request, not of the ids.
    const auto rows = q.get_by_list_of_id({ids[4], ids[2], ids[4], 99});
    EXPECT_THAT(names(rows), ElementsAre("s5", "s3"));
    EXPECT_TRUE(rows[0].contains("details"));
    EXPECT_TRUE(q.get_by_list_of_id({}).empty());
    // A playlist's order keeps its repeats.
    EXPECT_THAT(names(q.get_songs_of_order({ids[4], ids[2], ids[4], 99, ids[0]})), ElementsAre("s5", "s3", "s5", "s1"));
    EXPECT_TRUE(q.get_songs_of_order({99}).empty());
}

TEST_F(SongQueriesTest, LookupsByIdRaiseAndByNameGiveNothing) {
    const Song s = q.create_song(song_data("Exact"));
    // The lookup by name respects letter case, although the default name order ignores it.
    EXPECT_FALSE(q.get_song_by_name("exact"));
    EXPECT_EQ(q.get_song_by_name("Exact")->id, s.id);
    EXPECT_EQ(q.get_by_id(s.id).tempo_concert, 125);
    EXPECT_THROW(q.get_by_id(999), DoesNotExist);
    // A record that was never stored has no id, and this counts as not found too.
    EXPECT_THROW(q.get_by_id(std::nullopt), DoesNotExist);
    EXPECT_THROW(q.update_song(999, Json{{"name", "x"}}), DoesNotExist);
    // This raises for an unknown id, whereas remove() below accepts it silently.
    EXPECT_THROW(q.remove_song_by_id(999), DoesNotExist);
    q.remove(999);  // no error
    q.remove_song_by_id(s.id);
    EXPECT_EQ(q.count(), 0);
}

TEST_F(SongQueriesTest, UpdateChangesOnlyTheGivenFields) {
    Song s = q.create_song(song_data("old"));
    // Puts the stored time well in the past, so an update that also touched mdate would show up in
    // the comparison of whole records.
    sql("UPDATE song SET mdate = '2020-05-05 05:05:05.000005'");
    const Song before = q.get_by_id(s.id);
    // An unknown key is ignored and the known ones are still applied. A restore, in contrast,
    // refuses a row with an unknown key.
    const std::optional<Song> after = q.update_song(s.id, Json{{"name", "new"}, {"not_a_field", 1}});
    ASSERT_TRUE(after);
    EXPECT_EQ(after->name, "new");
    Json expected = before.as_dict();
    expected["name"] = "new";
    // Reads the row again, so the check covers what was stored and not just the object that
    // update_song returned.
    EXPECT_EQ(q.get_by_id(s.id).as_dict(), expected);
}

TEST_F(SongQueriesTest, NamesAreDataNotSql) {
    const char* names_[] = {"Don't Stop", "100% \"live\"", "a_b%", "Zażółć gęślą", "x'); DROP TABLE song; --",
                            "🎸 riff"};
    for (const char* n : names_) EXPECT_TRUE(q.create_song(song_data(n)).id) << n;
    for (const char* n : names_) EXPECT_EQ(q.get_song_by_name(n)->name, QString::fromUtf8(n));
    // As a LIKE pattern "a%" would match the stored "a_b%". Getting nothing shows that names are
    // compared for equality.
    EXPECT_FALSE(q.get_song_by_name("a%"));
    EXPECT_EQ(q.count(), 6);
}

TEST_F(SongQueriesTest, RestoreFillsMissingDivisionAndStoresRowsWithTheirIds) {
    // The first row has no division key at all, the second has an explicit null. Only the missing
    // key is filled with 4; the null stays null.
    Json data = Json::parse(R"([
        {"id": 7, "name": "seven", "is_cover": true, "favorite": false, "tempo_normal": 90, "tempo_concert": 95,
         "count_to": 3, "click_order": [2,1,1], "cdate": "2024-03-01 18:22:05.123456", "mdate": "2024-03-01 18:22:05"},
        {"id": 3, "name": "three", "is_cover": false, "favorite": true, "tempo_normal": 60, "tempo_concert": 60,
         "count_to": 4, "division": null, "click_order": [], "cdate": "2024-03-01 18:22:05", "mdate": "2024-03-01 18:22:05"}
    ])");
    StdoutCapture out;
    q.restore_from_backup(data);
    EXPECT_EQ(out.text(), "fixing missing division seven\n");
    // The restore completes the caller's object in place, which is why it takes a variable and not
    // a temporary.
    EXPECT_EQ(data[0]["division"], 4);
    const auto all = q.get_all();
    ASSERT_EQ(all.size(), 2u);
    // get_all goes by id: 3 comes before 7, though "seven" was given first and also precedes
    // "three" by name.
    EXPECT_EQ(all[0].at("id"), 3);
    EXPECT_TRUE(all[0].at("division").is_null());
    EXPECT_EQ(all[1].at("division"), 4);
    EXPECT_EQ(all[1].at("cdate"), "2024-03-01 18:22:05.123456");
    // An empty array is valid input and changes nothing: a restore adds rows and does not clear
    // those already there.
    Json empty = Json::array();
    q.restore_from_backup(empty);
    EXPECT_EQ(q.count(), 2);
}

TEST_F(SongQueriesTest, RestoreStoresAllRowsOrNone) {
    // The clash shows only at the third row, when two have already been accepted, so those two
    // must be undone as well.
    Json clash = Json::array({song_data("same"), song_data("other"), song_data("same")});
    EXPECT_THROW(q.restore_from_backup(clash), IntegrityError);
    EXPECT_EQ(q.count(), 0);
    // In turn: no array, an object instead of an array, an element that is no object, and a row
    // with an unknown column. Each is refused as an argument error, not a database error.
    for (Json bad : {Json(nullptr), Json::parse(R"({"name": "x"})"), Json::parse(R"([1])"),
                     Json::parse(R"([{"name": "x", "colour": "red"}])")}) {
        EXPECT_THROW(q.restore_from_backup(bad), std::invalid_argument) << bad.dump();
    }
    EXPECT_EQ(q.count(), 0);
}

}  // namespace
}  // namespace rvx::test
