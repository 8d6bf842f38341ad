/*
 * Builds the settings hub: a panel with a grid of square tiles, where a press on a tile runs a
 * member function that opens a screen or a popup. The panel turns a table of captions, glyphs and
 * handlers into tiles, hands them to the grid and keeps them by caption id for lookup. The grid
 * takes its column count from the width of the window but the tile size from its own width, so it
 * follows the resizes of both.
 */
#include "appcode/views/settings/settings_tab.h"

#include <QEvent>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "appcode/forms/popups/popup_online_account.h"
#include "appcode/forms/popups/popup_select_click_sound.h"
#include "appcode/forms/popups/popup_select_language.h"
#include "appcode/utils/decorators.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "appcode/views/screen_helper.h"
#include "appcode/views/screens/about_screen.h"
#include "appcode/views/screens/library_list_screen.h"
#include "appcode/views/screens/platform_screen.h"
#include "appcode/views/screens/preferences_screen.h"
#include "appcode/views/screens/screen_backups.h"
#include "appcode/views/screens/screen_footswitch_configuration.h"
#include "appcode/views/screens/screen_partners.h"
#include "appcode/views/settings/tile_columns.h"
#include "appcode/widgets/buttons.h"
#include "kivy_translate/kvtranslate.h"

namespace rvx {

// --- SettingsGridLayout ---

SettingsGridLayout::SettingsGridLayout(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settings_grid"));
    const MainApp* app = MainApp::get_running_app();
    // During construction the grid may not be in its final window yet, so the main root's width
    // gives the first column count. Without a root, window() is the topmost ancestor so far, or
    // the grid itself when it has no parent.
    QWidget* window = app && app->main_root ? app->main_root.data() : this->window();
    recalculate_tiles_size(window->width());
}

void SettingsGridLayout::recalculate_tiles_size(int width) {
    const int cols = tile_columns(width, density());
    // An unchanged count needs no new placement here: the tile size depends on the grid's own
    // width, and resizeEvent handles that.
    if (cols == cols_) return;
    cols_ = cols;
    place_tiles();
}

void SettingsGridLayout::add_tile(SettingsButton* tile) {
    tile->setParent(this);
    tiles_.push_back(tile);
    place_tiles();
    // setParent hides a widget, so a tile added to a grid already on screen has to be shown
    // explicitly. Before that, showing the grid shows its tiles too.
    if (isVisible()) tile->show();
}

bool SettingsGridLayout::event(QEvent* e) {
    // These are the moments when window() may give another answer. Moving an ancestor sends no
    // ParentChange to the grid itself; the Show that follows catches that case.
    if (e->type() == QEvent::Show || e->type() == QEvent::ParentChange) watch_window();
    return QWidget::event(e);
}

void SettingsGridLayout::watch_window() {
    QWidget* window = this->window();
    // A grid without a parent is its own window and is not watched. The second test keeps repeated
    // Show events from installing the filter again.
    if (window == this || window == window_) return;
    // window_ is a QPointer, so a window destroyed in the meantime reads as null and is not
    // touched.
    if (window_) window_->removeEventFilter(this);
    window_ = window;
    window->installEventFilter(this);
    recalculate_tiles_size(window->width());
}

bool SettingsGridLayout::eventFilter(QObject* watched, QEvent* e) {
    if (watched == window_ && e->type() == QEvent::Resize)
        recalculate_tiles_size(static_cast<QResizeEvent*>(e)->size().width());
    // False lets the window go on to handle its own resize.
    return false;
}

void SettingsGridLayout::resizeEvent(QResizeEvent*) { place_tiles(); }

void SettingsGridLayout::place_tiles() {
    const double padding = dp(8), spacing = dp(5);
    // The maximum keeps the side at 0 in a grid narrower than its padding and gaps. cols_ is at
    // least 1, so it can divide. At density 1, a width of 400 and 4 columns, the side is (400 - 16
    // - 15) / 4 = 92.25; tile 5 falls in row 1, column 1, at x = y = 8 + 97.25, rounded to 105,
    // and is drawn 92 pixels wide.
    const double side = std::max(0.0, (width() - 2 * padding - (cols_ - 1) * spacing) / cols_);
    for (size_t i = 0; i < tiles_.size(); ++i) {
        const int row = static_cast<int>(i) / cols_, col = static_cast<int>(i) % cols_;
        const double x = padding + col * (side + spacing), y = padding + row * (side + spacing);
        tiles_[i]->setGeometry(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
                               static_cast<int>(side), static_cast<int>(side));
    }
}

// --- SettingsTabbedPanelItem ---

SettingsTabbedPanelItem::SettingsTabbedPanelItem(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tab_settings"));
    grid_ = new SettingsGridLayout(this);
    using Handler = void (SettingsTabbedPanelItem::*)();
    // The glyph is a reference to one of the Icon constants, which outlive this local table.
    struct TileSpec {
        const char* caption_id;
        const QString& glyph;
        Handler handler;
    };
    const TileSpec entries[] = {
        {"account", Icon::account, &SettingsTabbedPanelItem::show_online_account},
        {"preferences", Icon::preferences, &SettingsTabbedPanelItem::show_preferences},
        {"songs", Icon::songs, &SettingsTabbedPanelItem::show_songs},
        {"playlists", Icon::playlists, &SettingsTabbedPanelItem::show_playlists},
        {"sounds", Icon::sounds, &SettingsTabbedPanelItem::show_click_sounds_popup},
        {"language", Icon::language, &SettingsTabbedPanelItem::show_switch_language_popup},
        {"footswitch", Icon::footswitch_tile, &SettingsTabbedPanelItem::configure_footswitch},
        {"backups", Icon::backups, &SettingsTabbedPanelItem::show_backups},
        {"partners", Icon::partners, &SettingsTabbedPanelItem::show_partners},
        {"help/info", Icon::help, &SettingsTabbedPanelItem::show_about},
    };
    const MainApp* app = MainApp::get_running_app();
    for (const TileSpec& entry : entries) {
        const QString id = QString::fromUtf8(entry.caption_id);
        auto* tile = new SettingsButton(entry.glyph, QString());
        tile->setObjectName(QStringLiteral("settings_tile_") + id);
        tile->bind_label(id);
        // The handler is copied into the closure because entry refers to a local array that is
        // gone once the constructor returns.
        tile->bind_release([this, handler = entry.handler] { (this->*handler)(); });
        grid_->add_tile(tile);
        tiles_.emplace_back(id, tile);
    }
    // The feature list is fixed before the hub is built.
    if (app && app->is_feature_disabled("footswitch")) tile("footswitch")->setEnabled(false);
}

SettingsButton* SettingsTabbedPanelItem::tile(const QString& caption_id) const {
    for (const auto& [id, tile] : tiles_)
        if (id == caption_id) return tile;
    return nullptr;
}

// The grid is in no layout, so its geometry is set here; a change of size then reaches its own
// resizeEvent, which places the tiles.
void SettingsTabbedPanelItem::resizeEvent(QResizeEvent*) { grid_->setGeometry(rect()); }

void SettingsTabbedPanelItem::show_online_account() {
    // require_logged_user returns a callable around the action; the trailing call is what runs it
    // on this press.
    require_logged_user([] { open_online_account_popup(); })();
}

void SettingsTabbedPanelItem::show_preferences() { ScreenHelper::open(ScreenPreferences::NAME); }
void SettingsTabbedPanelItem::show_songs() { ScreenHelper::open(LibraryList::songs.name); }
void SettingsTabbedPanelItem::show_playlists() { ScreenHelper::open(LibraryList::playlists.name); }

// The popups open over the application's window; each press makes a new one, titled in the language
// of the moment.
void SettingsTabbedPanelItem::show_click_sounds_popup() { (new PopupSelectClickSound(N_("Click sound")))->open(); }

void SettingsTabbedPanelItem::show_switch_language_popup() {
    (new PopupSelectLanguage(N_("Set language")))->open();
}

void SettingsTabbedPanelItem::configure_footswitch() {
    ScreenHelper::open(ScreenFootswitchConfiguration::NAME);
}

void SettingsTabbedPanelItem::show_backups() {
    require_logged_user([] { ScreenHelper::open(ScreenBackups::NAME); })();
}

void SettingsTabbedPanelItem::show_partners() { ScreenHelper::open(ScreenPartners::NAME); }
void SettingsTabbedPanelItem::show_about() { ScreenHelper::open(ScreenAbout::NAME); }
void SettingsTabbedPanelItem::show_system_info_popup() { ScreenHelper::open(ScreenPlatform::NAME); }

}  // namespace rvx
