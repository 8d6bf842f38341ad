// The settings row: start-up creation and repair, load, get and update, on real files.
#include <gmock/gmock.h>

#include "queries/db_fixture.h"

namespace rvx::test {
namespace {

using ::testing::HasSubstr;

// Follows the settings row from its creation through repair, reading and update. On a new file
// init_if_empty sets up the default row, and fix_if_needed later mends damaged values, printing a
// line for each kind of repair. The tests damage rows with raw SQL, run the repair again and
// compare both the captured output and the stored result. Reading and updating need the row to
// exist and throw DoesNotExist otherwise.
class SettingQueriesTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        app->debug = false;  // the repair lines are written in every mode
    }
    SettingQueries q;
};

TEST_F(SettingQueriesTest, NewDatabaseGetsTheDefaultRowsAndNoRepairLines) {
    q.init_if_empty();
    validate_database();
    // The start-up steps are called one by one so that the capture covers the repair alone.
    StdoutCapture out;
    q.fix_if_needed();
    EXPECT_EQ(out.text(), "");
    // Comparing the dumped text fixes the member order too. The result has no preferences member,
    // which is why that column is fetched separately below.
    EXPECT_EQ(q.load_settings().dump(),
              R"({"first_run":true,"auto_sync":false,"lang":"EN","version":"1","footswitch_settings":{},)"
              R"("sound_settings":{"sample_name":"default"}})");
    EXPECT_EQ(q.get_setting("preferences"), Json::object());
    const auto user = UserQueries().get_data();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->id, 1);
    EXPECT_EQ(user->device_uuid->version(), QUuid::Time);
    EXPECT_FALSE(user->username);
    EXPECT_FALSE(user->token);
}

TEST_F(SettingQueriesTest, DeviceIdStaysFromStartToStart) {
    start();
    const auto first = UserQueries().get_data()->device_uuid;
    reopen();
    // The second start must find the existing user row; a new one would change the device id and
    // break the count.
    start();
    EXPECT_EQ(UserQueries().get_data()->device_uuid, first);
    EXPECT_EQ(UserQueries().get_data()->id, 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM \"user\"").toInt(), 1);
}

TEST_F(SettingQueriesTest, MissingSettingsRowIsRecreatedAndOtherRepairsWait) {
    start();
    SongQueries().create_song(song_data("no division"));
    sql("UPDATE song SET division = NULL");
    sql("DELETE FROM setting");
    q.init_if_empty();  // the table exists: no row is added here
    EXPECT_EQ(scalar("SELECT count(*) FROM setting").toInt(), 0);
    EXPECT_THROW(q.load_settings(), DoesNotExist);
    EXPECT_THROW(q.get_setting("lang"), DoesNotExist);
    EXPECT_THROW(q.update_settings(Json{{"lang", "PL"}}), DoesNotExist);
    StdoutCapture out;
    // Recreating the row ends this repair run, so the song's missing division is still NULL
    // afterwards and is left for a later run.
    q.fix_if_needed();
    EXPECT_EQ(out.text(), "looks like first run, recreating setting row\n");
    EXPECT_EQ(q.get_setting("lang"), "EN");
    EXPECT_EQ(scalar("SELECT count(*) FROM song WHERE division IS NULL").toInt(), 1);
}

TEST_F(SettingQueriesTest, ClickSoundRepair) {
    struct Case {
        std::string stored;
        std::string after;
        bool line;
    };
    // The deepest settings the limited parse reads, and deeper ones it takes for damaged text.
    const std::string deepest = R"({"sample_name":"wood","x":)" + nested_arrays(JSON_DEPTH_LIMIT - 1) + "}";
    // An object that parses keeps its other members, so volume 3 survives while the unknown sample
    // name is replaced. Text nested too deep or a list is replaced as a whole. Names match by
    // exact case, so "Wood" is not accepted.
    const Case cases[] = {
        {deepest, deepest, false},
        {R"({"sample_name":"wood","x":)" + nested_arrays(JSON_DEPTH_LIMIT) + "}", R"({"sample_name":"default"})", true},
        {R"({"sample_name":"wood","x":)" + nested_arrays(100000) + "}", R"({"sample_name":"default"})", true},
        {"{}", R"({"sample_name":"default"})", true},
        {R"({"sample_name":"Wood"})", R"({"sample_name":"default"})", true},
        {R"({"volume":3,"sample_name":"bells"})", R"({"volume":3,"sample_name":"default"})", true},
        {R"({"sample_name":7})", R"({"sample_name":"default"})", true},
        {"[1,2]", R"({"sample_name":"default"})", true},
        {R"({"sample_name":"cowbell","x":1})", R"({"sample_name":"cowbell","x":1})", false},
    };
    start();
    for (const auto& c : cases) {
        // Only the first 60 characters go into messages, as one stored text is nested 100000
        // levels deep.
        const std::string label = c.stored.substr(0, 60);
        execute_sql("UPDATE setting SET sound_settings = ? WHERE id = 1", {QString::fromStdString(c.stored)});
        StdoutCapture out;
        q.fix_if_needed();
        EXPECT_EQ(out.text(), c.line ? "fixing default click sound\n" : "") << label;
        EXPECT_EQ(q.get_setting("sound_settings").dump(), c.after) << label;
    }
}

TEST_F(SettingQueriesTest, SongsWithoutDivisionGetTheDefaultWithOneLine) {
    start();
    SongQueries songs;
    for (const char* name : {"a", "b", "c", "d"}) songs.create_song(song_data(name));
    sql("UPDATE song SET division = NULL WHERE name != 'd'");
    // The value 5 has no display text but is not NULL, so the repair must leave it alone. The
    // three other songs share a single printed line.
    sql("UPDATE song SET division = 5 WHERE name = 'd'");
    StdoutCapture out;
    q.fix_if_needed();
    EXPECT_EQ(out.text(), "fixing missing songs 'division' field\n");
    EXPECT_EQ(scalar("SELECT group_concat(division) FROM song ORDER BY id").toString(), "4,4,4,5");
}

TEST_F(SettingQueriesTest, UpdateReplacesOnlyTheNamedColumnsWhole) {
    start();
    q.update_settings(Json{{"preferences", {{"a", true}, {"b", false}}}});
    const Json before = q.load_settings();
    // The unknown column is passed over without an error, and lang from the same call is still
    // written.
    q.update_settings(Json{{"lang", "PL"}, {"no_such_column", 1}});
    Json expected = before;
    expected["lang"] = "PL";
    EXPECT_EQ(q.load_settings(), expected);
    q.update_settings(Json::object());
    EXPECT_EQ(q.load_settings(), expected);
    // JSON columns are replaced, not merged: member "a" was stored before and is gone afterwards.
    q.update_settings(Json{{"preferences", {{"b", true}}}});
    EXPECT_EQ(q.get_setting("preferences").dump(), R"({"b":true})");
    reopen();
    EXPECT_EQ(SettingQueries().get_setting("lang"), "PL");
}

TEST_F(SettingQueriesTest, GetSettingGivesSeparateObjectsAndRefusesUnknownNames) {
    start();
    Json a = q.get_setting("sound_settings");
    // The change is made to the caller's own object, so without update_settings it must not reach
    // later reads.
    a["sample_name"] = "wood";
    EXPECT_EQ(q.get_setting("sound_settings")["sample_name"], "default");
    // Reading an unknown name throws, unlike updating one, which is ignored.
    EXPECT_THROW(q.get_setting("volume"), std::invalid_argument);
}

}  // namespace
}  // namespace rvx::test
