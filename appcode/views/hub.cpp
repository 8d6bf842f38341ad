/*
 * Shows one tab's contents at a time under a strip of headers, and runs the work a change of tab
 * needs. The constructor builds header and contents in pairs, so one index serves items_, headers_
 * and the pages of panel_, and then puts the first tab on show. A press on a header leads to
 * switch_to, which marks the header, turns the page and runs the four hooks. Three hooks ask by
 * dynamic_cast what a tab offers and skip it where it lacks the interface; the fourth tells the
 * app which tab is current.
 */
#include "appcode/views/hub.h"

#include <QPainter>
#include <QStackedWidget>

#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "appcode/utils/tab_protocol.h"
#include "appcode/widgets/hub_menu_button.h"

namespace rvx {

HubScreen::HubScreen(const QString& name, const std::vector<TabSpec>& tabs, QWidget* parent)
    : Screen(name, parent) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x1E));
    setPalette(pal);
    panel_ = new QStackedWidget(this);
    panel_->setObjectName("tabs");
    for (const TabSpec& tab : tabs) {
        auto* header = new HubMenuButton(tab.icon, tab.label_id, this);
        QWidget* item = tab.make();
        panel_->addWidget(item);
        // Taken before the push_back below, so it equals the place this tab gets in items_. The
        // lambda must capture it by value, as it outlives the loop.
        const int index = static_cast<int>(items_.size());
        connect(header, &QAbstractButton::pressed, this, [this, index]() { switch_to(index); });
        headers_.push_back(header);
        items_.push_back(item);
    }
    // Built after the panel so that it lies above it.
    footswitch_button_ = new HubMenuFootswitchButton(this);
    app = MainApp::get_running_app();
    for (HubMenuButton* header : headers_) {
        header->on_kv_post();
        if (app) app->register_label(header);
    }
    // Unlike switch_to, this first showing stops no clicker and closes no popup, and it tells the
    // app the current tab before init() runs rather than after.
    if (!items_.empty()) {
        current_index_ = 0;
        mark_current_header();
        panel_->setCurrentIndex(0);
        set_root_tab(items_[0]);
        prepopulate_tabs(items_[0]);
    }
    layout_strip();
}

QWidget* HubScreen::current_tab() const {
    return current_index_ >= 0 ? items_[static_cast<size_t>(current_index_)] : nullptr;
}

void HubScreen::switch_to(int index) {
    if (index < 0 || index >= static_cast<int>(items_.size())) return;
    if (index == current_index_) return;  // the tab already on show: no change
    QWidget* tab = items_[static_cast<size_t>(index)];
    // Must be set before mark_current_header, which compares each header's position with it.
    current_index_ = index;
    mark_current_header();
    // Choosing a tab by its header is that tab's last touch (its selectors' double-tap memory).
    if (auto* host = dynamic_cast<SelectorHost*>(tab)) host->set_last_touch(headers_[static_cast<size_t>(index)]);
    panel_->setCurrentIndex(index);
    prepopulate_tabs(tab);
    stop_all_clickers(tab);
    close_all_popups(tab);
    set_root_tab(tab);
}

void HubScreen::mark_current_header() {
    for (size_t i = 0; i < headers_.size(); ++i) headers_[i]->setChecked(static_cast<int>(i) == current_index_);
}

void HubScreen::prepopulate_tabs(QWidget* tab) {
    // Runs each time switch_to changes the tab, so an init() has to bear being called again.
    if (auto* t = dynamic_cast<TabInit*>(tab)) t->init();
}

// The argument is ignored: all tabs are stopped, the one coming on show included.
void HubScreen::stop_all_clickers(QWidget*) {
    for (QWidget* item : items_) {
        // A held value step of a tab being left ends with its stop.
        if (auto* h = dynamic_cast<TabHoldRepeat*>(item)) h->stop_hold_button();
        if (auto* p = dynamic_cast<TabPlayable*>(item)) p->play_pause(true);
    }
}

void HubScreen::close_all_popups(QWidget*) {
    for (QWidget* item : items_)
        if (auto* c = dynamic_cast<TabClosesPopups*>(item)) c->_close_all_popups();
}

void HubScreen::set_root_tab(QWidget* tab) {
    if (app) app->set_current_tab(tab);
}

void HubScreen::resizeEvent(QResizeEvent*) { layout_strip(); }

void HubScreen::layout_strip() {
    const int strip = static_cast<int>(dp(42));
    // At 1 px per dp and a width of 402, a header gets (402 - 42) / 3 - 1 = 119 px, so three end
    // at 357, left of the 42 px kept for the footswitch button.
    const double header_w = (width() - dp(42)) / 3.0 - dp(1);
    int x = 0;
    for (HubMenuButton* header : headers_) {
        header->setGeometry(x, 0, static_cast<int>(header_w), strip);
        x += static_cast<int>(header_w);
    }
    panel_->setGeometry(0, strip, width(), height() - strip);
    footswitch_button_->move(width() - footswitch_button_->width(), static_cast<int>(dp(2)));
    footswitch_button_->raise();
}

}  // namespace rvx
