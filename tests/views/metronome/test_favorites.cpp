// The favourite star's logic against the song table of a real SQLite file.
#include <gtest/gtest.h>

#include <memory>

#include "appcode/views/metronome/favorites.h"
#include "queries/db_fixture.h"

using namespace rvx;

TEST(FavoriteName, TempoLineFeedBracketedPattern) {
    EXPECT_EQ(build_name_for_favorite(120, {2, 1, 1, 1}), "120\n[2, 1, 1, 1]");
    EXPECT_EQ(build_name_for_favorite(96, {3, 0, 1}), "96\n[3, 0, 1]");
    EXPECT_EQ(build_name_for_favorite(30, {2}), "30\n[2]");
}

namespace {
// Every song as stored, in storage order.
std::vector<Json> all_songs() { return SongQueries().get_all(); }

struct FavoritesFixture : test::DbTest {
    SongQueries queries;
    int tempo = 120;
    std::vector<int> clicks{2, 1, 1, 1};
    std::vector<bool> star;  // every change of in_favorite
    std::unique_ptr<Favorites> fav;

    void SetUp() override {
        DbTest::SetUp();
        start();
        fav = std::make_unique<Favorites>(queries, [this] { return build_name_for_favorite(tempo, clicks); },
                                          [this](bool on) { star.push_back(on); });
    }
    void TearDown() override {
        fav.reset();
        DbTest::TearDown();
    }
    Json data() const {
        return Json{{"name", build_name_for_favorite(tempo, clicks)}, {"tempo_normal", tempo}, {"tempo_concert", tempo},
                    {"count_to", static_cast<int>(clicks.size())}, {"click_order", clicks}, {"division", 4}};
    }
};
}  // namespace

TEST_F(FavoritesFixture, EmptyDatabaseStarOff) {
    fav->init();
    EXPECT_TRUE(fav->favorite_list().empty());
    EXPECT_FALSE(fav->in_favorite());
    EXPECT_TRUE(star.empty());
}

TEST_F(FavoritesFixture, StoreThenRemove) {
    fav->init();
    fav->toggle_favorite(data());
    const auto songs = all_songs();
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0]["name"], "120\n[2, 1, 1, 1]");
    EXPECT_EQ(songs[0]["tempo_normal"], 120);
    EXPECT_EQ(songs[0]["tempo_concert"], 120);
    EXPECT_EQ(songs[0]["count_to"], 4);
    EXPECT_EQ(songs[0]["click_order"], Json::parse("[2, 1, 1, 1]"));
    EXPECT_EQ(songs[0]["division"], 4);
    EXPECT_EQ(songs[0]["favorite"], true);
    EXPECT_EQ(songs[0]["is_cover"], false);
    EXPECT_EQ(star, std::vector<bool>{true});

    // Another tempo is another favourite; coming back needs no database access.
    tempo = 121;
    fav->_check_is_in_favorite();
    tempo = 120;
    fav->_check_is_in_favorite();
    EXPECT_EQ(star, (std::vector<bool>{true, false, true}));
    clicks = {2, 1, 0, 1};
    fav->_check_is_in_favorite();
    EXPECT_FALSE(fav->in_favorite());
    clicks = {2, 1, 1, 1};
    fav->_check_is_in_favorite();

    fav->toggle_favorite(data());
    EXPECT_TRUE(all_songs().empty());
    EXPECT_FALSE(fav->in_favorite());
}

TEST_F(FavoritesFixture, RemovingOneOfTwoKeepsTheOther) {
    fav->init();
    fav->toggle_favorite(data());
    tempo = 90;
    fav->_check_is_in_favorite();
    fav->toggle_favorite(data());
    EXPECT_EQ(fav->favorite_list().size(), 2u);
    fav->toggle_favorite(data());
    EXPECT_EQ(fav->favorite_list(), std::vector<std::string>{"120\n[2, 1, 1, 1]"});
}

// The list is read only at start and after a toggle: another screen may change the table meanwhile.
TEST_F(FavoritesFixture, StaleListRefreshesInsteadOfFailing) {
    fav->init();
    // Stored elsewhere after the list was read: storing meets the unique name.
    Json other = data();
    ASSERT_TRUE(queries.create_favorites(other).id);
    ASSERT_FALSE(fav->in_favorite());
    EXPECT_NO_THROW(fav->toggle_favorite(data()));
    EXPECT_TRUE(fav->in_favorite()) << "the star shows what is stored";
    EXPECT_EQ(all_songs().size(), 1u);

    // Removed elsewhere: the removal finds nothing.
    sql("DELETE FROM song");
    ASSERT_TRUE(fav->in_favorite());
    EXPECT_NO_THROW(fav->toggle_favorite(data()));
    EXPECT_FALSE(fav->in_favorite());
    EXPECT_TRUE(fav->favorite_list().empty());
}

// A database that refuses the write is an error the caller sees, not a star silently unchanged;
// the list is read again first, so the star shows what another screen stored meanwhile.
TEST_F(FavoritesFixture, FailedWriteReachesTheCallerAfterTheRefresh) {
    fav->init();
    Json elsewhere = data();  // stored by another screen after the list was read
    ASSERT_TRUE(queries.create_favorites(elsewhere).id);
    ASSERT_FALSE(fav->in_favorite());
    sql("PRAGMA query_only = ON");
    EXPECT_THROW(fav->toggle_favorite(data()), DatabaseError);
    sql("PRAGMA query_only = OFF");
    EXPECT_EQ(fav->favorite_list(), std::vector<std::string>{"120\n[2, 1, 1, 1]"});
    EXPECT_TRUE(fav->in_favorite());
    EXPECT_EQ(star, std::vector<bool>{true});
    EXPECT_EQ(all_songs().size(), 1u);
}
