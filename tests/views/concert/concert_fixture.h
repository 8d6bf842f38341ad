/*
 * Lets tests fill the database with songs and playlists, load them into the concert tab and read
 * back what its labels show. Songs are described by short specs and stored through the query
 * classes; their ids, in order, make up a playlist. The tab and the recording engine come from the
 * base fixture.
 */
#pragma once
// The concert tab as a real widget over a real database file, with an engine that records calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appcode/queries/playlist.h"
#include "appcode/queries/song.h"
#include "appcode/views/concert/concert_tab.h"
#include "appcode/widgets/small_widgets.h"
#include "views/playing_tab_fixture.h"

namespace rvx::test {

struct SongSpec {
    std::string name;
    int tempo_normal = 120;
    int tempo_concert = 120;
    std::vector<int> clicks = {2, 1, 1, 1};
    // Json and not int, so a spec can store a division that is not a plain number.
    Json division = 4;
    bool cover = false;
    bool favorite = false;
};

class ConcertTest : public PlayingTabTest<ConcertTabbedPanelItem> {
protected:
    ConcertTest() : PlayingTabTest({800, 318}) {}

    // Stores the songs; their ids in order.
    std::vector<qint64> add_songs(const std::vector<SongSpec>& songs) {
        std::vector<qint64> ids;
        for (const SongSpec& s : songs) {
            // count_to is derived from the clicks, so the two cannot disagree: {2, 1, 1, 1} stores
            // 4.
            Json data{{"name", s.name},          {"tempo_normal", s.tempo_normal}, {"tempo_concert", s.tempo_concert},
                      {"count_to", s.clicks.size()}, {"click_order", s.clicks},     {"division", s.division},
                      {"is_cover", s.cover},     {"favorite", s.favorite}};
            const Song song = SongQueries().create_song(data);
            EXPECT_TRUE(song.id) << s.name;
            // A failed insert is reported but still adds -1, which keeps the ids in step with the
            // specs.
            ids.push_back(song.id.value_or(-1));
        }
        return ids;
    }
    Playlist add_playlist(const std::string& name, const std::vector<qint64>& order) {
        return PlaylistQueries().create_playlist(Json{{"name", name}, {"description", ""}, {"song_order", order}});
    }
    // Three songs in a stored playlist, loaded, the engine's record emptied.
    Playlist load_three() {
        // The songs differ in click count (3, 2 and 4) and division (4, 8 and 3), so a value left
        // over from the previous song shows. Only "Two" has equal normal and concert tempos.
        const auto ids = add_songs({{.name = "One", .tempo_normal = 100, .tempo_concert = 140, .clicks = {2, 1, 1}},
                                    {.name = "Two", .tempo_normal = 150, .tempo_concert = 150, .clicks = {3, 1}, .division = 8},
                                    {.name = "Three", .tempo_normal = 90, .tempo_concert = 95, .clicks = {2, 1, 1, 1}, .division = 3}});
        Playlist p = add_playlist("Gig", ids);
        tab->load_playlist(p);
        // Must follow the loading, so that a test sees only the engine calls it causes itself.
        engine->take();
        return p;
    }
    static QString text(const ConcertTabbedPanelItem* of, const char* id) {
        auto* label = of->findChild<Label*>(id);
        // The marker tells a label that is absent from one that is empty.
        return label ? label->text() : QStringLiteral("<none>");
    }
    QString text(const char* id) const { return text(tab.get(), id); }
    static QString name(const ConcertTabbedPanelItem* of) { return text(of, "label_concert_song_name"); }
    QString counter() const { return text("label_concert_song_counter"); }
    QString name() const { return text("label_concert_song_name"); }
    QString tempo_label() const { return text("label_concert_current_tempo"); }
    QString division_label() const { return text("label_concert_current_division"); }
};

}  // namespace rvx::test
