// Stored and dynamic playlists, and the transactional restore of a whole backup.
#include <gmock/gmock.h>

#include "queries/db_fixture.h"

namespace rvx::test {
namespace {

using ::testing::ElementsAre;

// Covers stored playlists, dynamic playlists and the restore that replaces songs and playlists
// together, all on a started database. A stored playlist keeps a list of song ids that need not
// exist or be distinct, while the dynamic ones are worked out from the songs at each call. Both
// query objects use the same connection, so a song created through one is visible to the other.
// The restore tests first put an old library in place, which makes a rolled back restore
// distinguishable from a completed one.
class PlaylistQueriesTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        start();
    }
    // The conversion throws if song_order is not a list of numbers, so an undecoded text cannot
    // pass for an empty order.
    static std::vector<qint64> order(const Json& row) { return row.at("song_order").get<std::vector<qint64>>(); }
    PlaylistQueries q;
    SongQueries songs;
};

TEST_F(PlaylistQueriesTest, DynamicPlaylistsWithoutSongs) {
    const auto rows = q.get_dynamic_playlists();
    ASSERT_EQ(rows.size(), 4u);
    // Callers can rely on these ids and on this order, which hold even when there are no songs.
    const std::pair<qint64, const char*> expected[] = {{10000, "all"}, {10001, "covers"}, {10002, "not covers"},
                                                       {10003, "favorites"}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].at("id"), expected[i].first);
        EXPECT_EQ(rows[i].at("name"), expected[i].second);
        EXPECT_EQ(rows[i].at("description"), "");
        EXPECT_EQ(rows[i].at("image"), "");
        EXPECT_TRUE(order(rows[i]).empty());
        EXPECT_EQ(rows[i].at("details"), "Songs: 0");
    }
    // Dynamic playlists are not rows of the table, so the count stays at zero.
    EXPECT_EQ(q.count(), 0);
}

TEST_F(PlaylistQueriesTest, DynamicPlaylistsFollowTheSongs) {
    const qint64 cover = *songs.create_song(song_data("m cover", 100, true)).id;
    const qint64 own = *songs.create_song(song_data("z own")).id;
    // This entry goes in through create_favorites and appears in the favorites list alone; the
    // lists "all" and "not covers" leave it out.
    Json fav{{"name", "120\n[2]"}, {"tempo_normal", 120}, {"tempo_concert", 120}, {"count_to", 1}, {"click_order", {2}}};
    const qint64 favourite = *songs.create_favorites(fav).id;
    auto rows = q.get_dynamic_playlists();
    EXPECT_THAT(order(rows[0]), ElementsAre(cover, own));
    EXPECT_THAT(order(rows[1]), ElementsAre(cover));
    EXPECT_THAT(order(rows[2]), ElementsAre(own));
    EXPECT_THAT(order(rows[3]), ElementsAre(favourite));
    // The new song has the highest id but the first name, so its place at the front shows that the
    // order follows names. The rows must be fetched again because the earlier result is a
    // snapshot.
    const qint64 added = *songs.create_song(song_data("a new")).id;
    rows = q.get_dynamic_playlists();
    EXPECT_THAT(order(rows[0]), ElementsAre(added, cover, own));
    EXPECT_EQ(rows[0].at("details"), "Songs: 3");
}

TEST_F(PlaylistQueriesTest, StoredPlaylistsListLookupUpdateAndRemove) {
    const qint64 s3 = *songs.create_song(song_data("three")).id;
    q.create_playlist(Json{{"name", "b gig"}, {"song_order", {s3, s3}}});
    // Id 42 belongs to no song, yet it is stored and counted, giving "Songs: 2".
    const Playlist a = q.create_playlist(Json{{"name", "A set"}, {"song_order", {s3, 42}}});
    q.create_playlist(Json{{"name", "empty"}});
    const auto rows = q.get_all_playlists();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].at("name"), "A set");
    EXPECT_EQ(rows[0].at("details"), "Songs: 2");
    EXPECT_EQ(q.get_all_playlists(true)[1].at("name"), "b gig");
    // The names come in creation order, not sorted, and "b gig" appears once although it holds the
    // song twice.
    EXPECT_THAT(q.is_song_used_in_any_playlist(s3), ElementsAre("b gig", "A set"));
    EXPECT_TRUE(q.is_song_used_in_any_playlist(1234).empty());
    EXPECT_FALSE(q.get_playlist_by_name("a set"));
    // The display text is added by the listing call; a lookup by id returns the row without it.
    EXPECT_FALSE(q.get_by_list_of_id({*a.id})[0].contains("details"));

    const std::optional<Playlist> updated = q.update_playlist(a.id, Json{{"description", "it's 100%"}});
    EXPECT_EQ(q.get_by_id(a.id).description, "it's 100%");
    ASSERT_TRUE(updated);
    // The update named only the description, so the returned playlist must carry the untouched
    // song order as well.
    EXPECT_EQ(updated->song_ids(), (std::vector<qint64>{s3, 42}));
    EXPECT_FALSE(q.create_playlist(Json{{"name", "empty"}}).id);  // name taken: refused, not stored
    q.remove_playlist_by_id(a.id);
    // Removing or updating an absent playlist is an error and not a silent success, even when the
    // update is empty.
    EXPECT_THROW(q.remove_playlist_by_id(a.id), DoesNotExist);
    EXPECT_THROW(q.update_playlist(a.id, Json::object()), DoesNotExist);
    EXPECT_EQ(songs.count(), 1);
}

class RestoreLibraryTest : public PlaylistQueriesTest {
protected:
    void SetUp() override {
        PlaylistQueriesTest::SetUp();
        old_song = *songs.create_song(song_data("old song")).id;
        q.create_playlist(Json{{"name", "old list"}, {"song_order", {old_song}}});
    }
    // The playlist check also covers the song's id, since the stored order has to hold exactly
    // old_song.
    void expect_old_library() {
        ASSERT_EQ(songs.count(), 1);
        EXPECT_EQ(songs.get_all()[0].at("name"), "old song");
        ASSERT_EQ(q.count(), 1);
        EXPECT_EQ(q.get_all()[0].at("song_order"), Json::array({old_song}));
    }
    qint64 old_song = 0;
};

TEST_F(RestoreLibraryTest, ReplacesTheLibraryKeepingIds) {
    const Json backup_songs = Json::parse(R"([{"id": 11, "name": "new", "tempo_normal": 80, "tempo_concert": 80,
        "count_to": 4, "division": 8, "click_order": [1], "is_cover": false, "favorite": false,
        "cdate": "2024-03-01 18:22:05.123456", "mdate": "2024-03-01 18:22:05"}])");
    const Json backup_playlists = Json::parse(R"([{"id": 5, "name": "gig", "description": "",
        "image": "b''", "song_order": [11]}])");
    restore_library_from_backup(backup_songs, backup_playlists);
    const auto all = songs.get_all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].at("id"), 11);
    EXPECT_EQ(all[0].at("cdate"), "2024-03-01 18:22:05.123456");
    const Playlist gig = q.get_by_id(5);
    // The image text is taken literally as three bytes, not as the notation for an empty value.
    EXPECT_EQ(gig.image, QByteArray("b''"));
    // The playlist refers to song 11 by number, so it resolves only because the restore kept the
    // ids of the backup.
    EXPECT_EQ(songs.get_by_list_of_id(gig.song_ids()).size(), 1u);

    // The rows read for a backup restore into the same library.
    Json song_rows = Json(songs.get_all()), playlist_rows = Json(q.get_all());
    // The incoming rows have the same ids and names as the stored ones, and these must not collide
    // during the replacement.
    restore_library_from_backup(song_rows, playlist_rows);
    EXPECT_EQ(Json(songs.get_all()), song_rows);
    EXPECT_EQ(Json(q.get_all()), playlist_rows);
}

TEST_F(RestoreLibraryTest, AnyFailureLeavesThePreviousLibrary) {
    const Json ok_song = Json::array({song_data("fine")});
    struct Case {
        const char* name;
        Json songs, playlists;
    };
    // Most cases pair a valid song with bad playlists, so a restore that committed the songs
    // separately would leave "fine" behind. In the last one the first playlist is acceptable and
    // only the second repeats its id.
    const Case cases[] = {
        {"songs_missing", nullptr, Json::array()},
        {"playlists_not_a_list", ok_song, Json::object()},
        {"playlist_unknown_field", ok_song, Json::parse(R"([{"name": "p", "colour": 1}])")},
        {"song_names_clash", Json::array({song_data("x"), song_data("x")}), Json::array()},
        {"playlist_without_name", ok_song, Json::parse(R"([{"description": "no name"}])")},
        {"playlist_id_clash", ok_song, Json::parse(R"([{"id": 1, "name": "a"}, {"id": 1, "name": "b"}])")},
    };
    for (const auto& c : cases) {
        EXPECT_ANY_THROW(restore_library_from_backup(c.songs, c.playlists)) << c.name;
        // Checking after every case also guarantees that the next one starts from the same old
        // library.
        expect_old_library();
    }
}

}  // namespace
}  // namespace rvx::test
