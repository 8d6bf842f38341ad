// The backup document on a real database file: its text form, its checks, and the round trip
// upload -> list -> restore through a loopback server.
#include <gmock/gmock.h>

#include "api_fixture.h"
#include "appcode/backup_document.h"
#include "appcode/forms/popups/song_pattern.h"
#include "appcode/utils/text_forms.h"
#include "appcode/views/concert/concert_logic.h"

namespace rvx::test {
namespace {

// What a screen does with the fetched document.
class RestoringCaller : public QObject, public ApiBackupsCaller {
public:
    // Keeps the reply so that a test can compare it after the request is done.
    void set_backups_list(const Json& reply) override { list = reply; }
    // The namespace qualifier is needed: inside this member an unqualified load_backup would find
    // the member itself, not the free function. What the free function throws is not caught here,
    // so it goes on to the code that delivered the reply.
    void load_backup(const Json& document) override { rvx::load_backup(document); }
    Json list;
};

// Starts each test with two songs and two playlists that cover the awkward values: null columns,
// dates with and without a fraction, a song listed twice, an empty image and an image of raw
// bytes.
class BackupTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        SongQueries songs;
        // The first song created gets id 1 and the second id 2; the expected text of the first
        // test has these ids written out.
        intro = *songs.create_song(Json{{"name", "Intro"}, {"tempo_normal", 120}, {"tempo_concert", 126}, {"count_to", 4},
                                        {"division", 4}, {"click_order", {2, 1, 1, 1}}, {"favorite", true}})
                     .id;
        // The explicit nulls matter: a null division stays empty, while a division that is left
        // out of a backup is restored as 4.
        waltz = *songs.create_song(Json{{"name", "Waltz"}, {"tempo_normal", 90}, {"tempo_concert", 92}, {"count_to", nullptr},
                                        {"division", nullptr}, {"click_order", {3, 0, 1}}, {"is_cover", true}})
                     .id;
        // Fixed dates make Intro's part of the document text predictable, one with six fraction
        // digits and one without. Waltz keeps the dates of its creation, so tests must read those
        // back.
        sql(QString("UPDATE song SET cdate = '2024-03-01 18:22:05.123456', mdate = '2024-03-01 18:22:05' WHERE id = %1")
                .arg(intro));
        PlaylistQueries playlists;
        // Waltz stands twice in the order, so a restore that dropped repeated ids would be
        // noticed.
        playlists.create_playlist(Json{{"name", "Saturday set"}, {"song_order", {waltz, intro, waltz}}});
        const qint64 art = *playlists.create_playlist(Json{{"name", "Art"}, {"song_order", Json::array()}}).id;
        // The length 7 is given because the data ends in a zero byte, which a length taken from
        // the C string would lose. The single quote in the bytes makes the text form switch to
        // double quotes.
        execute_sql("UPDATE playlist SET image = ? WHERE id = ?",
                    {QByteArray("\x89PNG'\n\x00", 7), QVariant::fromValue<qlonglong>(art)});
    }
    // A snapshot of both tables for comparing the library before and after a restore. Settings are
    // not part of it.
    static Json library() {
        Json rows = Json::object();
        rows["songs"] = SongQueries().get_all();
        rows["playlists"] = PlaylistQueries().get_all();
        return rows;
    }

    qint64 intro = 0;
    qint64 waltz = 0;
};

TEST_F(BackupTest, DocumentMembersInOrderAndTheirTextForms) {
    // Changes the settings first, so that the document has known values to show in its settings
    // member.
    SettingQueries().update_settings(Json{{"lang", "PL"}, {"footswitch_settings", {{"label", "FS"}, {"midi_mapping", {{"f_play", 60}}}}}});
    const Json body = build_backup_upload_body();
    const std::string text = api_json_text(body);
    const Json& songs = body.at("backup").at("songs");
    // Waltz's dates differ from run to run, so they are taken from the document itself and put
    // into the expected text; their form is checked separately below.
    const std::string waltz_dates = "\"cdate\": \"" + songs.at(1).at("cdate").get<std::string>() + "\", \"mdate\": \"" +
                                    songs.at(1).at("mdate").get<std::string>() + "\"";
    // Compares text rather than parsed values, so member order and spacing count too. The image is
    // escaped twice: its text form b"\x89PNG'\n\x00" holds backslashes and double quotes, and JSON
    // escapes each of those again.
    EXPECT_EQ(text,
              "{\"backup\": {\"settings\": {\"lang\": \"PL\", \"footswitch_settings\": {\"label\": \"FS\", "
              "\"midi_mapping\": {\"f_play\": 60}}}, "
              "\"songs\": [{\"id\": 1, \"name\": \"Intro\", \"is_cover\": false, \"favorite\": true, \"tempo_normal\": 120, "
              "\"tempo_concert\": 126, \"count_to\": 4, \"division\": 4, \"click_order\": [2, 1, 1, 1], "
              "\"cdate\": \"2024-03-01 18:22:05.123456\", \"mdate\": \"2024-03-01 18:22:05\"}, "
              "{\"id\": 2, \"name\": \"Waltz\", \"is_cover\": true, \"favorite\": false, \"tempo_normal\": 90, "
              "\"tempo_concert\": 92, \"count_to\": null, \"division\": null, \"click_order\": [3, 0, 1], " +
                  waltz_dates +
                  "}], "
                  "\"playlists\": [{\"id\": 1, \"name\": \"Saturday set\", \"description\": \"\", \"image\": \"b''\", "
                  "\"song_order\": [2, 1, 2]}, "
                  "{\"id\": 2, \"name\": \"Art\", \"description\": \"\", \"image\": \"b\\\"\\\\x89PNG'\\\\n\\\\x00\\\"\", "
                  "\"song_order\": []}]}}");
    // The fraction is either absent or exactly six digits.
    EXPECT_THAT(songs.at(1).at("cdate").get<std::string>(),
                ::testing::MatchesRegex(R"(^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}(\.[0-9]{6})?$)"));
}

TEST_F(BackupTest, UploadListRestoreGivesBackEveryRow) {
    // Shared by the two handlers below: the POST fills it and the GET serves it. The upload
    // therefore has to come first, or the GET would send a null backup.
    Json stored;
    http.handle("POST", "/backups/save/", [&stored](const RecordedRequest& r) {
        stored = Json::parse(r.body).at("backup");
        return CannedReply{201, "{\"status\": \"ok\"}"};
    });
    http.reply("GET", "/backups/list/", CannedReply{200, R"({"2024-03-01 18:30": "b1"})"});
    http.handle("GET", "/backups/get/b1/", [&stored](const RecordedRequest&) {
        return CannedReply{200, api_json_text(Json{{"backup", stored}})};
    });
    // Taken once, outside the loop. The second cycle uploads rows that were themselves restored,
    // so a small change made by each round trip would show up against this first snapshot.
    const Json before = library();
    RestoringCaller screen;
    for (int cycle = 0; cycle < 2; ++cycle) {  // the image stays what it was, cycle after cycle
        ServerApi::send_save_backup(build_backup_upload_body(), &screen);
        // The reply has to be handled before the popup, the list or the tables are read; ASSERT
        // ends the test here rather than letting it compare stale state.
        ASSERT_TRUE(wait_done());
        EXPECT_EQ(popup().text, "Backup saved");
        // Makes the library differ in both directions: a song that the restore must bring back
        // under its old id, and below it a new one that must vanish. As the id comes back, the
        // same call works in the second cycle.
        SongQueries().remove(intro);  // the library changes after the upload
        SongQueries().create_song(Json{{"name", "New"}, {"tempo_normal", 100}, {"tempo_concert", 100}});
        ServerApi::send_list_backups(&screen);
        ASSERT_TRUE(wait_done());
        EXPECT_EQ(screen.list, Json::parse(R"({"2024-03-01 18:30": "b1"})"));
        ServerApi::send_get_backup("b1", &screen);
        ASSERT_TRUE(wait_done());
        EXPECT_EQ(popup().text, "Songs and playlists restored");
        // The cycle number in the message tells a restore that fails at once from one that fails
        // only on restored rows.
        EXPECT_EQ(library(), before) << cycle;
    }
    // After two cycles the empty image is still the plain form of no bytes, not that text wrapped
    // once more as if it were image data.
    EXPECT_EQ(stored.at("playlists").at(0).at("image"), "b''");
    const Json after = library();
    // Compares the bytes one by one, including the final zero and the quote, both of which could
    // be lost on the way through text.
    EXPECT_EQ(after.at("playlists").at(1).at("image").get_binary(), std::vector<std::uint8_t>({0x89, 'P', 'N', 'G', '\'', '\n', 0}));
}

TEST_F(BackupTest, ARestoreThatFailsOnTheServerSideLeavesTheLibrary) {
    // The reply is well-formed JSON with status 200, but its song has nothing except an id. Name
    // and tempos are required, so the document is refused and the user sees the error popup.
    http.reply("GET", "/backups/get/b1/", CannedReply{200, R"({"backup": {"songs": [{"id": 1}], "playlists": []}})"});
    const Json before = library();
    RestoringCaller screen;
    ServerApi::send_get_backup("b1", &screen);
    ASSERT_TRUE(wait_done());
    EXPECT_EQ(popup().text, "Cannot restore backup, something went wrong");
    EXPECT_EQ(library(), before);
}

// ---- checks -------------------------------------------------------------------------------------

Json valid_document() {
    // The base that the parameterised tests change in one place, so it must itself be accepted.
    // Its values sit on the edges: tempos 30 and 300, counts 1 and 12, strengths 0 to 3. The song
    // ids leave gaps, and 10004 is the first playlist id above the reserved 10000 to 10003. Song A
    // has four clicks with a count of 12: the two need not agree.
    return Json::parse(R"({
      "settings": {"lang": "EN", "footswitch_settings": {}},
      "songs": [
        {"id": 3, "name": "A", "is_cover": false, "favorite": false, "tempo_normal": 30, "tempo_concert": 300,
         "count_to": 12, "division": 16, "click_order": [0, 1, 2, 3], "cdate": "2024-03-01 18:22:05.123456",
         "mdate": "2024-03-01 18:22:05"},
        {"id": 9, "name": "B", "is_cover": true, "favorite": true, "tempo_normal": 120, "tempo_concert": 120,
         "count_to": 1, "division": 3, "click_order": [1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1],
         "cdate": "2024-03-02 10:00:00", "mdate": "2024-03-02 10:00:00.000001"}],
      "playlists": [
        {"id": 10004, "name": "P", "description": "d", "image": "b''", "song_order": [9, 3, 9]}]
    })");
}

// One change to valid_document(), written as a brace list in the tables below.
struct Fault {
    // Becomes part of the test's name, so it must be unique within its suite and hold only
    // letters, digits and underscores.
    const char* label;
    const char* pointer;  // JSON pointer of the member changed; empty: the whole document
    Json value;           // null with remove = true: the member is removed
    // While this is false, a null value sets the member to JSON null, which is a separate case
    // from a missing member.
    bool remove = false;
};

// Every case gets the filled library of BackupTest, so there are rows that a wrongly accepted
// document would replace.
class InvalidDocument : public BackupTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(InvalidDocument, IsRefusedBeforeAnythingChanges) {
    const Fault& f = GetParam();
    Json document = valid_document();
    // Swaps the entire document for the value, as with the empty list of "not_an_object".
    if (std::string(f.pointer).empty()) {
        document = f.value;
    } else if (f.remove) {
        const Json::json_pointer ptr(f.pointer);
        // Erasing goes through the parent: for "/songs/1/name" the parent is "/songs/1" and the
        // key is "name". It works for object members only; erasing by key from a list throws.
        document[ptr.parent_pointer()].erase(ptr.back());
    } else {
        // Writing through a pointer adds a member that is not there yet, which is how the cases
        // with unknown members such as "/songs/0/details" are made.
        document[Json::json_pointer(f.pointer)] = f.value;
    }
    const Json before = library();
    // The exception type is part of the check: a DatabaseError would mean that the document had
    // passed the checks and failed only at the tables.
    EXPECT_THROW(load_backup(document), BackupDocumentError);
    EXPECT_EQ(library(), before);
}

// What the database would refuse or a later read would break on: wrong types, ids that are no
// positive integer, reserved or repeated, members that are no column.
INSTANTIATE_TEST_SUITE_P(
    Faults, InvalidDocument,
    ::testing::Values(
        Fault{"not_an_object", "", Json::array()}, Fault{"none", "", nullptr},
        Fault{"no_songs", "/songs", nullptr, true}, Fault{"songs_not_a_list", "/songs", Json::object()},
        Fault{"no_playlists", "/playlists", nullptr, true}, Fault{"song_not_object", "/songs/0", "A"},
        Fault{"tempo_text", "/songs/0/tempo_normal", "120"}, Fault{"tempo_fraction", "/songs/0/tempo_normal", 120.5},
        Fault{"tempo_huge_number", "/songs/0/tempo_normal", 1e300},
        Fault{"tempo_past_64_bits", "/songs/0/tempo_concert", UINT64_MAX},
        Fault{"tempo_missing", "/songs/1/tempo_concert", nullptr, true},
        Fault{"tempo_null", "/songs/1/tempo_concert", nullptr},
        Fault{"tempo_bool", "/songs/0/tempo_normal", true},
        Fault{"count_text", "/songs/0/count_to", "4"}, Fault{"division_text", "/songs/0/division", "4"},
        Fault{"clicks_not_a_list", "/songs/0/click_order", "2111"},
        Fault{"strength_4", "/songs/0/click_order/1", 4}, Fault{"strength_negative", "/songs/0/click_order/0", -1},
        Fault{"strength_text", "/songs/0/click_order/0", "1"},
        Fault{"strength_list", "/songs/0/click_order/0", Json::array({1})},
        Fault{"cover_text", "/songs/0/is_cover", "yes"}, Fault{"favorite_number", "/songs/0/favorite", 1},
        Fault{"song_id_zero", "/songs/0/id", 0}, Fault{"song_id_negative", "/songs/0/id", -4},
        Fault{"song_id_text", "/songs/0/id", "3"}, Fault{"song_id_twice", "/songs/1/id", 3},
        Fault{"playlist_id_huge", "/playlists/0/id", UINT64_MAX},
        Fault{"song_name_number", "/songs/0/name", 5},
        Fault{"song_name_missing", "/songs/1/name", nullptr, true},
        Fault{"cdate_number", "/songs/0/cdate", 5}, Fault{"mdate_number", "/songs/0/mdate", 5},
        Fault{"song_unknown_member", "/songs/0/details", "4/4"},
        Fault{"playlist_reserved_all", "/playlists/0/id", 10000},
        Fault{"playlist_reserved_favorites", "/playlists/0/id", 10003},
        Fault{"playlist_id_zero", "/playlists/0/id", 0},
        Fault{"playlist_name_number", "/playlists/0/name", 5},
        Fault{"description_number", "/playlists/0/description", 5},
        Fault{"description_null", "/playlists/0/description", nullptr},
        Fault{"image_number", "/playlists/0/image", 5},
        Fault{"song_order_text", "/playlists/0/song_order", "9,3"},
        Fault{"song_order_entry_text", "/playlists/0/song_order/0", "9"},
        Fault{"song_order_entry_past_64_bits", "/playlists/0/song_order/0", UINT64_MAX},
        Fault{"song_order_entry_list", "/playlists/0/song_order/0", Json::array({9})},
        Fault{"playlist_unknown_member", "/playlists/0/owner", "x"}),
    [](const auto& info) { return std::string(info.param.label); });

// Values the data layer holds and the rest of the program reads within its bounds: restored as
// they stand.
struct Kept {
    Fault change;
    // Can point to another index than the change does, because rows are read back in id order: the
    // song changed at index 0 gets id 10 and is then found at index 1, after song 9.
    const char* read;  // JSON pointer into library() after the restore
    // Can differ from the value written: a missing click_order, for example, reads back as an
    // empty list.
    Json stored;
};
// Lets GoogleTest print a failing case by its label instead of dumping the bytes of the struct. It
// is found by argument-dependent lookup, so it has to stay in the namespace of Kept.
void PrintTo(const Kept& k, std::ostream* os) { *os << k.change.label; }

// The counterpart of InvalidDocument: the same kind of change, but one that must be accepted.
class KeptDocument : public BackupTest, public ::testing::WithParamInterface<Kept> {};

TEST_P(KeptDocument, IsRestoredAsTheDataLayerHoldsIt) {
    // Applies the change as InvalidDocument does, without the whole-document case, so the pointers
    // in this table must not be empty.
    const Fault& f = GetParam().change;
    Json document = valid_document();
    const Json::json_pointer ptr(f.pointer);
    if (f.remove)
        document[ptr.parent_pointer()].erase(ptr.back());
    else
        document[ptr] = f.value;
    load_backup(document);
    const Json lib = library();
    EXPECT_EQ(lib.at(Json::json_pointer(GetParam().read)), GetParam().stored);
    // An odd value must not cost a row, and the fixture's own two songs and two playlists must be
    // gone.
    EXPECT_EQ(lib.at("songs").size(), 2u);
    EXPECT_EQ(lib.at("playlists").size(), 1u);
}

// Ids for rows without one depend on the document alone: song A gets 10 because B holds 9, and the
// only playlist gets 1 because no other is listed. The fixture's playlists 1 and 2 do not count,
// as the restore replaces them.
INSTANTIATE_TEST_SUITE_P(
    Values, KeptDocument,
    ::testing::Values(
        Kept{{"tempo_below_30", "/songs/0/tempo_normal", 29}, "/songs/0/tempo_normal", 29},
        Kept{{"tempo_above_300", "/songs/0/tempo_concert", 301}, "/songs/0/tempo_concert", 301},
        Kept{{"tempo_negative", "/songs/1/tempo_normal", -120}, "/songs/1/tempo_normal", -120},
        Kept{{"count_zero", "/songs/0/count_to", 0}, "/songs/0/count_to", 0},
        Kept{{"count_13", "/songs/0/count_to", 13}, "/songs/0/count_to", 13},
        Kept{{"division_5", "/songs/0/division", 5}, "/songs/0/division", 5},
        Kept{{"clicks_empty", "/songs/0/click_order", Json::array()}, "/songs/0/click_order", Json::array()},
        Kept{{"clicks_13", "/songs/0/click_order", Json(std::vector<int>(13, 1))}, "/songs/0/click_order",
             Json(std::vector<int>(13, 1))},
        Kept{{"clicks_missing", "/songs/0/click_order", nullptr, true}, "/songs/0/click_order", Json::array()},
        Kept{{"song_name_empty", "/songs/0/name", ""}, "/songs/0/name", ""},
        Kept{{"cdate_no_date", "/songs/0/cdate", "yesterday"}, "/songs/0/cdate", "yesterday"},
        Kept{{"playlist_name_empty", "/playlists/0/name", ""}, "/playlists/0/name", ""},
        Kept{{"song_order_names_a_song_the_backup_lacks", "/playlists/0/song_order/1", 99},
             "/playlists/0/song_order", Json::array({9, 99, 9})},
        // A song without id takes the id after the highest of the document, whatever its place.
        Kept{{"song_without_id", "/songs/0/id", nullptr, true}, "/songs/1", Json::parse(R"({"id": 10, "name": "A",
             "is_cover": false, "favorite": false, "tempo_normal": 30, "tempo_concert": 300, "count_to": 12,
             "division": 16, "click_order": [0, 1, 2, 3], "cdate": "2024-03-01 18:22:05.123456",
             "mdate": "2024-03-01 18:22:05"})")},
        Kept{{"song_id_null", "/songs/0/id", nullptr}, "/songs/1/id", 10},
        Kept{{"playlist_without_id", "/playlists/0/id", nullptr, true}, "/playlists/0/id", 1},
        Kept{{"playlist_id_null", "/playlists/0/id", nullptr}, "/playlists/0/id", 1}),
    [](const auto& info) { return std::string(info.param.change.label); });

// The restore keeps values outside the usual bounds, so the reading code has to cope with them.
// This follows one such song through the list, the player settings and the editor.
TEST_F(BackupTest, RestoredOddValuesReadAsTheProgramReadsThem) {
    Json document = valid_document();
    Json& song = document["songs"][0];
    song["tempo_normal"] = 29;
    song["tempo_concert"] = 301;
    song["count_to"] = 13;
    song["division"] = 5;
    song["click_order"] = Json::array();
    // Id 99 belongs to no song, and the odd song 3 comes after it, so the gap must not end the
    // reading of the order.
    document["playlists"][0]["song_order"] = Json::array({9, 99, 3});
    load_backup(document);

    const std::vector<Json> rows = SongQueries().get_songs_of_order(PlaylistQueries().get_by_id(10004).song_ids());
    ASSERT_EQ(rows.size(), 2u);  // the id without a song is left out
    EXPECT_EQ(rows[0].at("id"), 9);
    const Json& odd = rows[1];
    // The list text shows count and tempos as stored, but the division of 5 as None.
    EXPECT_EQ(odd.at("details"), "13 | None | 29 | 301");
    const SongSettings played = song_settings(odd, "normal");  // the concert tab
    // For playing, the values are brought into range: tempo 29 becomes 30, 301 becomes 300 and
    // count 13 becomes 12. Division 5 is replaced by 4.
    EXPECT_EQ(played.tempo, 30);
    EXPECT_EQ(song_settings(odd, "concert").tempo, 300);
    EXPECT_EQ(played.count_to, 12);
    EXPECT_EQ(played.division, 4);
    // The empty click order is filled in for the corrected count of 12, not for the stored 13;
    // clicks and count would disagree otherwise.
    EXPECT_EQ(played.clicks, default_click_order(12));
    EXPECT_EQ(initial_count_to(odd).second, 12);  // the song editor
    EXPECT_EQ(initial_division(odd).second, 4);
    EXPECT_EQ(initial_click_order(odd, 12).size(), 12u);
    // Counts the entries of the order, including 99, so it says 3 although only two songs can be
    // loaded.
    EXPECT_EQ(PlaylistQueries().get_all_playlists().at(0).at("details"), "Songs: 3");
}

// A fetched document nesting past the depth limit is no document; one at the limit restores.
TEST_F(BackupTest, DeepDocumentsAreNoBackup) {
    const Json before = library();
    RestoringCaller screen;
    const std::string around = R"({"backup": {"songs": [], "playlists": [], "settings": )";  // 3 levels with the array
    // The order matters: the document at the limit is accepted and empties the library, so it
    // comes last. The two refused ones before it are compared with the filled library.
    const std::pair<std::size_t, const char*> depths[] = {
        {JSON_DEPTH_LIMIT + 1, "Cannot restore backup, something went wrong"},
        {100000, "Cannot restore backup, something went wrong"},
        {JSON_DEPTH_LIMIT, "Songs and playlists restored"}};
    for (const auto& [depth, text] : depths) {
        SCOPED_TRACE(depth);
        // The outer object and the backup object are two levels, so depth - 2 nested arrays bring
        // the whole reply to exactly the given depth.
        http.reply("GET", "/backups/get/b1/", CannedReply{200, around + nested_arrays(depth - 2) + "}}", "application/json",
                                                           {{"Connection", "close"}}});
        ServerApi::send_get_backup("b1", &screen);
        ASSERT_TRUE(wait_done());
        EXPECT_EQ(popup().text, text);
        // The accepted document has empty lists, so a successful restore leaves no songs and no
        // playlists.
        EXPECT_EQ(library(), depth == JSON_DEPTH_LIMIT ? Json({{"songs", Json::array()}, {"playlists", Json::array()}})
                                                       : before);
    }
}

// However deep a value in a row (a document built in the program, not parsed), the checks refuse
// it before the row is copied.
TEST_F(BackupTest, DeepValuesInRowsAreRefusedBeforeTheRowIsCopied) {
    const Json filled = library();
    // Two members that should be lists and one that should be text, so both kinds of check meet a
    // deep value.
    for (const char* member : {"/playlists/0/song_order", "/songs/0/click_order", "/songs/0/name"}) {
        SCOPED_TRACE(member);
        Json document = valid_document();
        // Copying a Json value recurses once per level, and 100000 levels could exhaust the stack.
        // Here the temporary is moved into place, so the test makes no such copy itself.
        document[Json::json_pointer(member)] = nested_arrays_value(100000);
        EXPECT_THROW(load_backup(document), BackupDocumentError);
        EXPECT_EQ(library(), filled);
    }
}

// Playlists without id follow the highest id of the document and never take a dynamic playlist's.
TEST_F(BackupTest, PlaylistsWithoutIdSkipTheReservedIds) {
    Json document = valid_document();
    // One below the reserved range, so that simply counting on would give 10000.
    document["playlists"][0]["id"] = 9999;
    for (const char* name : {"R", "S"}) {
        // A copy, not a reference: pushing to the list below may move its elements in memory.
        Json row = document["playlists"][0];
        row.erase("id");
        row["name"] = name;
        document["playlists"].push_back(row);
    }
    load_backup(document);
    std::vector<std::pair<qint64, std::string>> stored;
    // Kept in a variable because the loop runs over a part of it; a temporary could be destroyed
    // before the first pass.
    const Json lib = library();
    for (const Json& row : lib.at("playlists")) stored.emplace_back(row.at("id"), row.at("name"));
    using Row = std::pair<qint64, std::string>;
    // After 9999 the ids 10000 to 10003 are skipped, so R gets 10004 and S counts on to 10005.
    EXPECT_THAT(stored, ::testing::ElementsAre(Row{9999, "P"}, Row{10004, "R"}, Row{10005, "S"}));
}

// At the top of the 64-bit range: the last id is given, past it a playlist without id is refused
// as the user's restore and the library stays as it was.
TEST_F(BackupTest, PlaylistsWithoutIdAtTheTopOfTheIdRange) {
    const struct {
        qint64 highest;
        // With INT64_MAX - 1 as the highest id exactly one is left, INT64_MAX itself. With
        // INT64_MAX taken, adding one would overflow, so the document must be refused.
        std::optional<qint64> given;  // nullopt: the document is refused
    } cases[] = {{INT64_MAX - 1, INT64_MAX}, {INT64_MAX, std::nullopt}};
    RestoringCaller screen;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.highest);
        Json document = valid_document();
        document["playlists"][0]["id"] = c.highest;
        // A name is enough for a playlist; the other members may be left out.
        document["playlists"].push_back(Json{{"name", "No id"}});
        // Read anew for each case, since the first one succeeds and its rows are the library that
        // the second must leave alone.
        const Json before = library();
        http.reply("GET", "/backups/get/b1/", CannedReply{200, api_json_text(Json{{"backup", document}})});
        ServerApi::send_get_backup("b1", &screen);
        ASSERT_TRUE(wait_done());
        if (!c.given) {
            EXPECT_EQ(popup().text, "Cannot restore backup, something went wrong");
            EXPECT_EQ(library(), before);
            // The popup shows the same text for every failed restore, so the document is also
            // parsed directly to check the actual reason.
            EXPECT_THAT([&] { parse_backup_document(document); },
                        ::testing::ThrowsMessage<BackupDocumentError>(::testing::HasSubstr("no id left")));
            continue;
        }
        EXPECT_EQ(popup().text, "Songs and playlists restored");
        const Json lib = library();
        ASSERT_EQ(lib.at("playlists").size(), 2u);
        EXPECT_EQ(lib.at("playlists").at(1).at("id"), *c.given);
        EXPECT_EQ(lib.at("playlists").at(1).at("name"), "No id");
    }
}

TEST_F(BackupTest, DuplicatePlaylistIdsAndNamesTheDatabaseRefusesLoseNothing) {
    const Json before = library();
    Json twice_id = valid_document();
    twice_id["playlists"].push_back(twice_id["playlists"][0]);
    // With the name changed, the repeated id is the only thing left to refuse.
    twice_id["playlists"][1]["name"] = "Q";
    EXPECT_THROW(load_backup(twice_id), BackupDocumentError);
    Json twice_name = valid_document();
    twice_name["songs"][1]["name"] = "A";  // unique in the table: refused at the insert
    // This document passes the checks and fails while the restore is already writing, so an
    // unchanged library afterwards means that the partial work was undone.
    EXPECT_THROW(load_backup(twice_name), DatabaseError);
    EXPECT_EQ(library(), before);
}

TEST_F(BackupTest, WhatAValidDocumentRestores) {
    Json document = valid_document();
    // Missing and null are told apart: here the member is removed and gets a default, on the next
    // line it is null and stays null.
    document["songs"][0].erase("division");       // filled in with 4
    document["songs"][1]["division"] = nullptr;   // stays empty
    document["songs"][1]["count_to"] = nullptr;
    // The value is the text form of three bytes, themselves spelling b''. It is decoded once only,
    // so those three bytes are what is stored.
    document["playlists"].push_back(Json{{"id", 7}, {"name", "Old"}, {"image", "b\"b''\""}});  // from an older release
    // Text that is not in the b'...' form is taken as the image bytes themselves.
    document["playlists"].push_back(Json{{"id", 8}, {"name", "Text"}, {"image", "hello"}});
    load_backup(document);
    const Json lib = library();
    ASSERT_EQ(lib["songs"].size(), 2u);
    EXPECT_EQ(lib["songs"][0]["id"], 3);
    EXPECT_EQ(lib["songs"][0]["division"], 4);
    EXPECT_EQ(lib["songs"][0]["cdate"], "2024-03-01 18:22:05.123456");
    EXPECT_EQ(lib["songs"][1]["division"], nullptr);
    EXPECT_EQ(lib["songs"][1]["count_to"], nullptr);
    EXPECT_EQ(lib["songs"][1]["mdate"], "2024-03-02 10:00:00.000001");
    ASSERT_EQ(lib["playlists"].size(), 3u);  // in id order: 7, 8, 10004
    EXPECT_EQ(lib["playlists"][0]["image"].get_binary(), std::vector<std::uint8_t>({'b', '\'', '\''}));
    EXPECT_EQ(lib["playlists"][1]["image"].get_binary(), std::vector<std::uint8_t>({'h', 'e', 'l', 'l', 'o'}));
    EXPECT_EQ(lib["playlists"][2]["song_order"], Json::parse("[9, 3, 9]"));
    // The form b'' gives a binary value of length zero, not null; get_binary would throw on null.
    EXPECT_EQ(lib["playlists"][2]["image"].get_binary(), std::vector<std::uint8_t>{});

    // Settings may be left out, and empty lists are valid: they clear the library rather than
    // being taken for a missing backup.
    load_backup(Json{{"songs", Json::array()}, {"playlists", Json::array()}});
    EXPECT_EQ(library(), Json({{"songs", Json::array()}, {"playlists", Json::array()}}));
}

}  // namespace
}  // namespace rvx::test
