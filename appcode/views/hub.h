#pragma once
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "appcode/views/screen_manager.h"

class QStackedWidget;

namespace rvx {

class HubMenuButton;
class HubMenuFootswitchButton;
class MainApp;

// The main screen: a tab strip (42 dp high) over the tab contents, with the footswitch button at
// the right end of the strip. Tab items are driven by the capabilities they offer, never by type.
class HubScreen : public Screen {
    Q_OBJECT
public:
    struct TabSpec {
        QString icon;      // one glyph of the icon font
        QString label_id;  // message id of the header label
        std::function<QWidget*()> make;
    };

    HubScreen(const QString& name, const std::vector<TabSpec>& tabs, QWidget* parent = nullptr);

    MainApp* app = nullptr;
    // The tab items (contents) and their headers, in panel order.
    const std::vector<QWidget*>& tab_items() const { return items_; }
    const std::vector<HubMenuButton*>& headers() const { return headers_; }
    QWidget* current_tab() const;
    HubMenuFootswitchButton* footswitch_button() const { return footswitch_button_; }
    // Shows the tab item at index (what a tap on its header does).
    void switch_to(int index);

    // The four hooks run on every change of tab.
    void prepopulate_tabs(QWidget* tab);
    void stop_all_clickers(QWidget* tab);
    void close_all_popups(QWidget* tab);
    void set_root_tab(QWidget* tab);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layout_strip();
    // Checks the header of the tab on show and unchecks the others.
    void mark_current_header();
    std::vector<QWidget*> items_;
    std::vector<HubMenuButton*> headers_;
    QStackedWidget* panel_ = nullptr;
    HubMenuFootswitchButton* footswitch_button_ = nullptr;
    int current_index_ = -1;
};

}  // namespace rvx
