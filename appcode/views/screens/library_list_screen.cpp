#include "appcode/views/screens/library_list_screen.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "appcode/utils/metrics.h"
#include "appcode/views/screens/screen_header.h"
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
    header_ = new ScreenHeader(this, title_id, 20, 60);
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

ScreenTitle* LibraryListScreen::title() const { return header_->title(); }
SymbolButton* LibraryListScreen::back_button() const { return header_->back_button(); }

void LibraryListScreen::init() {
    initialized = true;
    target_rv->open_handler = [this](const Json& idx) { open_edit(idx); };
    show_elements();
}

void LibraryListScreen::show_elements() { target_rv->populate_table(list_rows()); }

}  // namespace rvx
