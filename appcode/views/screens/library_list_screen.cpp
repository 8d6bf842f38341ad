#include "appcode/views/screens/library_list_screen.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "appcode/utils/metrics.h"
#include "appcode/views/screen_helper.h"
#include "appcode/views/screens/screen_playlists.h"
#include "appcode/views/screens/screen_songs.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/lists.h"
#include "appcode/widgets/small_widgets.h"

namespace rvx {

LibraryListScreen::LibraryListScreen(const QString& name, const QString& title_id, QWidget* parent)
    : RvxScreen(name, parent) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x1E));
    setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("header"));
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    back_button_ = new SymbolButton(Icon::back, header_);
    back_button_->setObjectName(QStringLiteral("back_button"));
    back_button_->set_text_style({.font_size = dp(32), .font_name = ICON_FONT});
    back_button_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    back_button_->bind_release([this] { back(); });
    title_ = new ScreenTitle(QString(), header_);
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    title_->bind_text(title_id);
    add_button_ = new SymbolButton(Icon::add, header_);
    add_button_->setObjectName(QStringLiteral("add_button"));
    add_button_->set_text_style({.font_size = dp(30), .font_name = ICON_FONT});
    add_button_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    add_button_->bind_release([this] { open_add(); });
    row->addWidget(back_button_, 20);
    row->addWidget(title_, 60);
    row->addWidget(add_button_, 20);
    column->addWidget(header_);
    target_rv = new RVDetailedList(this);
    target_rv->setObjectName(QStringLiteral("rv_songs"));
    column->addWidget(target_rv, 1);
}

void LibraryListScreen::init() {
    initialized = true;
    target_rv->open_handler = [this](const Json& idx) { open_edit(idx); };
    show_elements();
}

void LibraryListScreen::show_elements() { target_rv->populate_table(list_rows()); }

void LibraryListScreen::resizeEvent(QResizeEvent* e) {
    // 0.2 of the screen's height, at most 46 dp.
    header_->setFixedHeight(std::min(static_cast<int>(height() * 0.2), static_cast<int>(dp(46))));
    RvxScreen::resizeEvent(e);
}

void register_library_screens() {
    ScreenHelper::register_screen(ListScreenSongs::NAME, [](const QString& name) { return new ListScreenSongs(name); });
    ScreenHelper::register_screen(ListScreenPlaylists::NAME,
                                  [](const QString& name) { return new ListScreenPlaylists(name); });
}

}  // namespace rvx
