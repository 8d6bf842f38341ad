#pragma once
#include <optional>
#include <vector>

#include "appcode/queries/base.h"
#include "appcode/queries/song.h"

namespace rvx {

// Stored playlists and the four dynamic ones (ids 10000-10003, never stored).
class PlaylistQueries : public DBElementsBase<Playlist, &playlist_model> {
public:
    static constexpr qint64 DYNAMIC_ALL = 10000;
    static constexpr qint64 DYNAMIC_COVERS = 10001;
    static constexpr qint64 DYNAMIC_NOT_COVERS = 10002;
    static constexpr qint64 DYNAMIC_FAVORITES = 10003;

    static inline const SongQueries song_queries{};

    std::optional<Playlist> get_playlist_by_name(const QString& name) const;
    // List rows (field dictionary + "details") of every stored playlist, in name order.
    std::vector<Json> get_all_playlists(bool case_sensitive = false) const;
    // "all", "covers", "not covers", "favorites" as list rows, built from the current songs.
    std::vector<Json> get_dynamic_playlists() const;
    // A new playlist (id empty when a constraint refused it; engine failures throw).
    Playlist create_playlist(const Json& data) const;
    // The stored playlist, or nullopt when nothing was stored (see update_by_id).
    std::optional<Playlist> update_playlist(std::optional<qint64> playlist_idx, const Json& data) const;
    void remove_playlist_by_id(std::optional<qint64> playlist_idx) const;
    // Names of the playlists whose song_order holds song_idx, in storage order, each once.
    std::vector<QString> is_song_used_in_any_playlist(qint64 song_idx) const;

    void restore_from_backup(Json& data) const;
    Json& fix_if_needed(Json& data) const { return data; }
};

}  // namespace rvx
