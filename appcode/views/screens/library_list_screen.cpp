#include "appcode/views/screens/library_list_screen.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "appcode/forms/popups/playlists.h"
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

const LibraryList LibraryList::songs{
    "screen_song_list",
    N_("Songs"),
    N_("Add song"),
    N_("Edit song"),
    PopupSongForm::texts.gone,
    [] { return SongQueries().get_all_songs(); },
    [](std::optional<qint64> id) { return SongQueries().get_by_id(id).as_dict(); },
    [](QWidget* opener, const Json& record, const char* title_id) -> RecordEditor* {
        return new PopupSongForm(opener, record, title_id);
    },
};

const LibraryList LibraryList::playlists{
    "screen_playlist_list",
    N_("Playlists"),
    N_("Add playlist"),
    N_("Edit playlist"),
    PopupPlaylistForm::texts.gone,
    [] { return PlaylistQueries().get_all_playlists(); },
    [](std::optional<qint64> id) { return PlaylistQueries().get_by_id(id).as_dict(); },
    [](QWidget* opener, const Json& record, const char* title_id) -> RecordEditor* {
        return new PopupPlaylistForm(opener, record, title_id);
    },
};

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

void LibraryListScreen::open_add() { list_.editor(this, Json::object(), list_.add_id)->open(); }

void LibraryListScreen::open_edit(const Json& idx) {
    Json record;
    try {
        record = list_.record(idx.is_number_integer() ? std::optional<qint64>(idx.get<qint64>()) : std::nullopt);
    } catch (const DoesNotExist& e) {
        debug_print(e.what());
        if (app) app->show_error(Trans::_(list_.gone_id));
        show_elements();
        return;
    }
    list_.editor(this, record, list_.edit_id)->open();
}

}  // namespace rvx
