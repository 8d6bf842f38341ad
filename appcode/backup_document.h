#pragma once
// The backup document: the stored settings, songs and playlists as the web API carries them.
#include <stdexcept>
#include <string>

#include "appcode/utils/json.h"

namespace rvx {

// A document that cannot be restored; what() names the first fault found.
class BackupDocumentError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// {"settings": {"lang", "footswitch_settings"}, "songs": [...], "playlists": [...]}, read anew
// from the database: rows in table order with their members in field order, date-times as their
// stored text, a playlist image as its bytes literal ("b''" when empty).
Json build_backup_document();
// {"backup": build_backup_document()}, the body of the upload.
Json build_backup_upload_body();

// The songs and playlists of a document in the form the data layer's restore takes.
struct BackupLibrary {
    Json songs = Json::array();
    Json playlists = Json::array();
};
// Checks the whole document before anything changes and throws BackupDocumentError on the first
// fault. Songs: id (positive, unique), name (non-empty text), tempo_normal and tempo_concert
// (30-300) and click_order (1-12 strengths 0-3) required; is_cover and favorite booleans; count_to
// 1-12 or null; division 3, 4, 6, 8, 12, 16 or null (a song without it gets 4 at restore); cdate
// and mdate date-time texts. Playlists: id (positive, unique, not 10000-10003), name (non-empty
// text) required; description text; image text (a bytes literal gives its bytes, other text is
// kept as the bytes of its characters); song_order of ids of the document's songs. "settings" is
// not read.
BackupLibrary parse_backup_document(const Json& document);
// parse_backup_document, then the library is replaced in one transaction: afterwards it holds
// exactly the document's songs and playlists, or, on any failure, what it held before.
void load_backup(const Json& document);

}  // namespace rvx
