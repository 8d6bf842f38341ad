/*
 * Swaps the library for a backup: both lists are checked and copied before the transaction opens,
 * and the new rows go in after both tables are emptied.
 */
#include "appcode/queries/backup_restore.h"

#include "appcode/queries/playlist.h"
#include "appcode/queries/song.h"

namespace rvx {

void restore_library_from_backup(const Json& songs, const Json& playlists) {
    const SongQueries song_queries;
    const PlaylistQueries playlist_queries;
    check_backup_rows(song_model(), songs);
    check_backup_rows(playlist_model(), playlists);
    // Copies are needed because restore_from_backup may add a missing division to the rows.
    Json song_rows = songs;
    Json playlist_rows = playlists;
    Transaction tx;
    playlist_queries.clear_table();
    song_queries.clear_table();
    song_queries.restore_from_backup(song_rows);
    playlist_queries.restore_from_backup(playlist_rows);
    tx.commit();
}

}  // namespace rvx
