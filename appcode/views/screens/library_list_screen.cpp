/*
 * One screen class serves both songs and playlists: a LibraryList supplies the titles, the row
 * query, the record lookup and the editor factory, and the screen code never asks which list it
 * has. Entering the screen fills the rows and routes a row's tap to open_edit, which looks the
 * record up by id before an editor opens. The editor's saved and deleted signals lead back to
 * show_elements, so the rows come from storage again.
 */
#include "appcode/views/screens/library_list_screen.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "appcode/forms/popups/playlists.h"
#include "appcode/forms/popups/record_editor.h"
#include "appcode/forms/popups/songs.h"
#include "appcode/models.h"
#include "appcode/queries/playlist.h"
#include "appcode/queries/song.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "appcode/utils/misc.h"
#include "appcode/views/screen_helper.h"
#include "appcode/views/screens/screen_header.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/lists.h"
#include "appcode/widgets/small_widgets.h"
#include "kivy_translate/kvtranslate.h"

namespace rvx {

namespace {

// A plain function for each query class, so its address fits the function pointer in LibraryList;
// a DoesNotExist passes through to open_edit.
template <typename Queries>
Json stored_record(std::optional<qint64> id) {
    return Queries().get_by_id(id).as_dict();
}

template <typename Editor>
RecordEditor* new_editor(QWidget* opener, const Json& record, const char* title_id) {
    return new Editor(opener, record, title_id);
}

}  // namespace

// The rows lambda captures nothing, which is what lets it convert to a plain function pointer.
const LibraryList LibraryList::songs{
    .name = "screen_song_list",
    .title_id = N_("Songs"),
    .add_id = N_("Add song"),
    .edit_id = N_("Edit song"),
    .gone_id = PopupSongForm::kind.gone,
    .rows = [] { return SongQueries().get_all_songs(); },
    .record = &stored_record<SongQueries>,
    .editor = &new_editor<PopupSongForm>,
};

const LibraryList LibraryList::playlists{
    .name = "screen_playlist_list",
    .title_id = N_("Playlists"),
    .add_id = N_("Add playlist"),
    .edit_id = N_("Edit playlist"),
    .gone_id = PopupPlaylistForm::kind.gone,
    .rows = [] { return PlaylistQueries().get_all_playlists(); },
    .record = &stored_record<PlaylistQueries>,
    .editor = &new_editor<PopupPlaylistForm>,
};

// The screen keeps a reference to list, not a copy, so the descriptor must outlive it.
LibraryListScreen::LibraryListScreen(const LibraryList& list, const QString& name, QWidget* parent)
    : RvxScreen(name, parent), list_(list) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new ScreenHeader(this, QString::fromUtf8(list_.title_id), 20, 60);
    add_button_ = new SymbolButton(Icon::add, header_);
    add_button_->setObjectName(QStringLiteral("add_button"));
    add_button_->set_text_style({.font_size = dp(30), .font_name = ICON_FONT});
    add_button_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    add_button_->bind_release([this] { open_add(); });
    header_->row()->addWidget(add_button_, 20);
    column->addWidget(header_, 20);
    target_rv = new RVDetailedList(this);
    target_rv->setObjectName(QStringLiteral("rv_songs"));
    column->addWidget(target_rv, 80);
}

// The factory also holds list by reference and may run much later: pass a descriptor with static
// lifetime, as songs and playlists have.
void LibraryListScreen::register_screen(const LibraryList& list) {
    ScreenHelper::register_screen(QString::fromUtf8(list.name),
                                  [&list](const QString& name) { return new LibraryListScreen(list, name); });
}

ScreenTitle* LibraryListScreen::title() const { return header_->title(); }
SymbolButton* LibraryListScreen::back_button() const { return header_->back_button(); }

void LibraryListScreen::init() {
    initialized = true;
    target_rv->open_handler = [this](const Json& idx) { open_edit(idx); };
    show_elements();
}

void LibraryListScreen::show_elements() { target_rv->populate_table(list_.rows()); }

void LibraryListScreen::open_add() { open_editor(Json::object(), list_.add_id); }

void LibraryListScreen::open_edit(const Json& idx) {
    Json record;
    try {
        // An idx that is no integer is looked up as nullopt instead of making get throw a type
        // error.
        record = list_.record(idx.is_number_integer() ? std::optional<qint64>(idx.get<qint64>()) : std::nullopt);
    } catch (const DoesNotExist& e) {
        debug_print(e.what());
        if (app) app->show_error(Trans::_(list_.gone_id));
        // Reading the rows again drops the stale one that led here.
        show_elements();
        return;
    }
    open_editor(record, list_.edit_id);
}

void LibraryListScreen::open_editor(const Json& record, const char* title_id) {
    RecordEditor* editor = list_.editor(this, record, title_id);
    // Connected before open, so a save or delete made while the editor is up is not missed.
    connect(editor, &RecordEditor::saved, this, &LibraryListScreen::show_elements);
    connect(editor, &RecordEditor::deleted, this, &LibraryListScreen::show_elements);
    editor->open();
}

}  // namespace rvx
