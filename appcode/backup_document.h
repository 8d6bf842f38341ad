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
// fault: what the database would refuse or a later read would break on, nothing more. Songs: name
// (text), tempo_normal and tempo_concert (integers) required; id a positive integer, unique, or
// absent (the database gives one after the document's ids); count_to and division integers or
// null (a song without division gets 4 at restore); click_order a list of strengths 0-3, empty
// allowed; is_cover and favorite booleans; cdate and mdate texts. Playlists: name (text)
// required; id a positive integer, unique, not 10000-10003, or absent (given the ids after the
// document's highest, never a dynamic playlist's; "no id left" past 2^63 - 1); description text;
// image text (a bytes literal gives its bytes, other text is kept as the bytes of its
// characters); song_order a list of integers, ids the document lacks included. Integers are those
// of 64 bits; a member that is no column is refused. "settings" is not read. Values the rest of
// the program reads within bounds (a tempo outside 30-300, a count outside 1-12, a division not
// offered) are restored as they are.
BackupLibrary parse_backup_document(const Json& document);
// parse_backup_document, then the library is replaced in one transaction: afterwards it holds
// exactly the document's songs and playlists, or, on any failure, what it held before.
void load_backup(const Json& document);

}  // namespace rvx
