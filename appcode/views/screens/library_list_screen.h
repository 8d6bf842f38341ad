#pragma once
#include <QString>
#include <optional>
#include <vector>

#include "appcode/utils/json.h"
#include "appcode/views/base_screen.h"

namespace rvx {

class RVDetailedList;
class RecordEditor;
class ScreenHeader;
class ScreenTitle;
class SymbolButton;

// What a list screen of the library shows and opens (message ids but for name).
struct LibraryList {
    const char* name;       // the screen's registered name
    const char* title_id;   // the screen's title
    const char* add_id;     // the title of the editor of a new record
    const char* edit_id;    // the title of the editor of a stored record
    const char* gone_id;    // the error when the record to edit is no longer stored
    std::vector<Json> (*rows)();                       // the list rows, in the order shown
    Json (*record)(std::optional<qint64> id);          // the stored field map; DoesNotExist when gone
    RecordEditor* (*editor)(QWidget* opener, const Json& record, const char* title_id);

    // "screen_song_list": the stored songs that are no favourites, covers and others, by name
    // ignoring letter case.
    static const LibraryList songs;
    // "screen_playlist_list": every stored playlist (never the built-in ones), by name ignoring
    // letter case.
    static const LibraryList playlists;
};

// A list screen of the library: a header (back, title, add; 0.2 of the height, at most 46 dp)
// over a detailed list. Add opens an empty editor, a row's view button the editor of that record;
// each save or delete of the editor reads the list again. A record that is no longer stored opens
// nothing: the error box says so and the list is read again. The content is built on the first
// entering (init).
class LibraryListScreen : public RvxScreen {
    Q_OBJECT
public:
    LibraryListScreen(const LibraryList& list, const QString& name, QWidget* parent = nullptr);

    // Registers the screen of list under its name in ScreenHelper's registry.
    static void register_screen(const LibraryList& list);

    const LibraryList& list() const { return list_; }
    void init() override;
    // Reads the records again and refills the list.
    void show_elements();
    void open_add();
    void open_edit(const Json& idx);

    RVDetailedList* target_rv = nullptr;
    ScreenHeader* header() const { return header_; }
    ScreenTitle* title() const;
    SymbolButton* back_button() const;
    SymbolButton* add_button() const { return add_button_; }

private:
    // Opens the editor of record (empty: a new one) titled title_id, its saves and deletes read back.
    void open_editor(const Json& record, const char* title_id);

    const LibraryList& list_;
    ScreenHeader* header_;
    SymbolButton* add_button_;
};

}  // namespace rvx
