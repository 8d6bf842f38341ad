#pragma once
#include <optional>
#include <vector>

#include "appcode/queries/base.h"

namespace rvx {

struct SongListOptions {
    std::optional<bool> covers = std::nullopt;  // only covers (true) or only other songs (false); none: both
    bool without_favorites = true;  // leave the favourites out
    bool case_sensitive = false;    // order by name in byte order instead of LOWER(name)
};

// Songs and favourites (a favourite is a song with favorite true and is_cover false).
class SongQueries : public DBElementsBase<Song, &song_model> {
public:
    // The song of exactly that name (letter case counts), or nothing.
    std::optional<Song> get_song_by_name(const QString& name) const;
    // List rows (field dictionary + "details") of the ids, each once, in the order of first occurrence.
    std::vector<Json> get_by_list_of_id(const std::vector<qint64>& idx_list) const;
    // List rows of a playlist's song order: one row per entry, in its order, a repeated id as often
    // as it occurs; ids without a stored song are left out.
    std::vector<Json> get_songs_of_order(const std::vector<qint64>& song_order) const;
    // List rows in name order; `get_all_songs({.covers = true})`.
    std::vector<Json> get_all_songs(const SongListOptions& options = {}) const;
    std::vector<Json> get_favorites(bool case_sensitive = false) const;
    // The favourites in storage order.
    std::vector<Json> get_favorites_for_metronome() const;

    // A new song from the field map (missing fields take their defaults). The record's id is empty
    // when a constraint refused it (a name already used); engine failures throw.
    Song create_song(const Json& data) const;
    // Sets favorite true and is_cover false in data, and the default division when data has none,
    // then stores it as create_song does.
    Song create_favorites(Json& data) const;
    // Deletes the favourite of that name; DoesNotExist when there is none.
    void remove_from_favorite(const QString& name) const;
    // Sets the fields of data on the song song_idx and stores it: the stored song, or nullopt when
    // nothing was stored (see update_by_id); DoesNotExist when there is none.
    std::optional<Song> update_song(std::optional<qint64> song_idx, const Json& data) const;
    void remove_song_by_id(std::optional<qint64> song_idx) const;

    // Inserts backup rows with their own ids, all or none (the rows without "division" get the
    // default one first). Throws std::invalid_argument for data that is not a list of song maps.
    void restore_from_backup(Json& data) const;
    // Gives every row lacking the key "division" the default division; returns data.
    Json& fix_if_needed(Json& data) const;

    static std::vector<Json> list_rows(std::vector<Json> rows);
};

}  // namespace rvx
