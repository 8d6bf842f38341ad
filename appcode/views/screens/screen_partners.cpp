/*
 * Shows partner logos in a strip that scrolls sideways, between a header with a show-all toggle
 * and a row of links. init() either requests the list, with set_partner_list() and show_elements()
 * as the hooks for the reply, or draws the list already held. The toggle changes the filter in
 * partners_, after which the tiles are deleted and drawn anew. Tiles are sized from the scroll
 * area's height, so size_tiles() runs after each change of the tiles and each resize of the area.
 */
#include "appcode/views/screens/screen_partners.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "appcode/views/screens/screen_header.h"
#include "appcode/views/screens/screen_parts.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/drag_scroll.h"
#include "appcode/widgets/small_widgets.h"

namespace rvx {

namespace {

MainApp& app_of_screen() {
    // partners_ is built from the application in the constructor's initializer list, so a missing
    // one has to stop the construction here.
    MainApp* app = MainApp::get_running_app();
    if (!app) throw std::logic_error("the partners screen needs a running application");
    return *app;
}

// A link of the link row: 60 dp high, wrapping, its width the row's share.
HyperlinkLabel* row_link(const char* caption_id, const QString& address, Qt::Alignment alignment, QWidget* parent) {
    HyperlinkLabel* link = make_link(parent, QString::fromUtf8(caption_id), alignment | Qt::AlignTop);
    link->url = address;
    const int across = static_cast<int>(dp(10)), down = static_cast<int>(dp(5));
    link->set_padding(QMargins(across, down, across, down));
    link->setFixedHeight(static_cast<int>(dp(60)));
    // With the width hint ignored, the equal stretches of the link row halve it whatever the
    // captions' lengths.
    link->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return link;
}

}  // namespace

ScreenPartners::ScreenPartners(const QString& name, QWidget* parent)
    : RvxScreen(name, parent), partners_(app_of_screen()) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new ScreenHeader(this, QStringLiteral("Partners"), 20, 70);
    toggle_ = new ToggleButton(header_);
    toggle_->setObjectName(QStringLiteral("toggle_show_all"));
    toggle_->set_text_style({.font_size = dp(20)});
    toggle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    toggle_->bind_text(QStringLiteral("all_2"));
    connect(toggle_, &ToggleButton::state_changed, this, &ScreenPartners::toggle_show_all);
    // The shares are 20, 70 and 20, which add up to 110: a header 1100 px wide gives 200 to the
    // arrow, 700 to the title and 200 to the toggle.
    header_->row()->addWidget(toggle_, 20);
    // As high as the other screens' headers: a share beside the tiles alone came out lower, the
    // link row's fixed height being taken first.
    header_->setFixedHeight(static_cast<int>(dp(ScreenHeader::MAX_HEIGHT_DP)));
    column->addWidget(header_);

    area_ = new QScrollArea(this);
    area_->setObjectName(QStringLiteral("partners_scroll"));
    area_->setFrameShape(QFrame::NoFrame);
    // size_tiles() sets the strip's size. A resizable area would fit the strip to the viewport
    // instead and undo that.
    area_->setWidgetResizable(false);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    area_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
                                        "QScrollBar:horizontal { height: %1px; background: #303030; margin: 0; }"
                                        "QScrollBar::handle:horizontal { background: #909090; min-width: %2px; }"
                                        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; }")
                             .arg(static_cast<int>(dp(10)))
                             .arg(static_cast<int>(dp(30))));
    strip_ = new QWidget();
    strip_->setObjectName(QStringLiteral("partners_grid"));
    strip_row_ = new QHBoxLayout(strip_);
    const int gap = static_cast<int>(dp(10));
    strip_row_->setContentsMargins(gap, gap, gap, gap);
    strip_row_->setSpacing(gap);
    strip_row_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The strip is created without a parent; the scroll area takes ownership of it here.
    area_->setWidget(strip_);
    drag_ = new DragScroll(area_);
    // Mouse events over a tile go to the tile first, so show_elements() also has each tile
    // watched.
    drag_->watch(strip_);
    // The area gets its real height only when it is laid out, so its resize events are used to
    // size the tiles.
    area_->installEventFilter(this);
    column->addWidget(area_, 100);

    // The link row keeps the framework's default widget height; the links stand at its bottom.
    auto* links = new QWidget(this);
    links->setFixedHeight(100);
    auto* row = new QHBoxLayout(links);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    donation_block_ = new IfBlock(links);
    donation_link_ = row_link("Buy me a coffe", buy_me_coffe_url, Qt::AlignLeft, donation_block_);
    donation_block_->add_widget(donation_link_);
    donation_block_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // row_link() has already fixed the link's height, so it can be read before any layout has run.
    donation_block_->setFixedHeight(donation_link_->height());
    donation_block_->set_should_display(!app->is_feature_disabled("donations"));
    partner_link_ = row_link("Become partner", become_partner_url, Qt::AlignRight, links);
    row->addWidget(donation_block_, 1, Qt::AlignBottom);
    row->addWidget(partner_link_, 1, Qt::AlignBottom);
    column->addWidget(links);
}

void ScreenPartners::init() {
    initialized = true;
    // When a request is needed, no tile is drawn here; drawing waits for the reply.
    if (partners_.needs_request()) {
        ServerApi::send_list_partners(this);
    } else {
        show_elements();
    }
}

void ScreenPartners::toggle_show_all(const QString& state) {
    partners_.toggle_show_all(state);
    // show_elements() only appends, so without this step the old tiles would stay beside the new
    // ones.
    delete_elements();
    show_elements();
}

void ScreenPartners::delete_elements() {
    // tiles() returns its own vector, so the layout can be changed during the loop.
    for (ClickableImageBox* tile : tiles()) {
        strip_row_->removeWidget(tile);
        tile->hide();
        // Deletion waits for the event loop. Until then the tile must be out of the layout, or
        // tiles() would still count it, and hidden, or it would still be painted.
        tile->deleteLater();
    }
    size_tiles();
}

void ScreenPartners::show_elements() {
    for (const PartnerTile& partner : partners_.elements()) {
        auto* tile = new ClickableImageBox(partner.link, partner.logo_path, strip_);
        tile->setObjectName(QStringLiteral("partner_tile"));
        strip_row_->addWidget(tile);
        drag_->watch(tile);
        tile->show();
    }
    size_tiles();
}

std::vector<ClickableImageBox*> ScreenPartners::tiles() const {
    std::vector<ClickableImageBox*> out;
    for (int i = 0; i < strip_row_->count(); ++i)
        if (auto* tile = qobject_cast<ClickableImageBox*>(strip_row_->itemAt(i)->widget())) out.push_back(tile);
    return out;
}

void ScreenPartners::size_tiles() {
    const int height = area_->height();
    // An area lower than 30 dp would give a negative side, so it is held at 0.
    const int side = std::max(0, height - static_cast<int>(dp(30)));
    const std::vector<ClickableImageBox*> shown = tiles();
    for (ClickableImageBox* tile : shown) tile->setFixedSize(side, side);
    // With 1 px per dp, an area 230 high gives tiles of 200 and a strip of 220, leaving 10 for the
    // scroll bar. Three tiles make the strip 690 wide; they need 640 with gaps and margins.
    // Without tiles the width is 0.
    strip_->resize(static_cast<int>(shown.size()) * height, side + 2 * static_cast<int>(dp(10)));
}

bool ScreenPartners::eventFilter(QObject* watched, QEvent* e) {
    // The event is only observed and still goes on to the base class.
    if (watched == area_ && e->type() == QEvent::Resize) size_tiles();
    return RvxScreen::eventFilter(watched, e);
}

}  // namespace rvx
