#pragma once
#include <QString>
#include <vector>

#include "appcode/api.h"
#include "appcode/partners.h"
#include "appcode/views/base_screen.h"

class QHBoxLayout;
class QScrollArea;

namespace rvx {

class ClickableImageBox;
class DragScroll;
class HyperlinkLabel;
class IfBlock;
class ScreenHeader;
class ToggleButton;

// The partner offers: one logo tile per partner (releasing it opens the partner's page), only the
// partners of the user's language unless the header's toggle is down, and below them the donation
// and the become-a-partner links. The tiles scroll sideways by dragging them or the bar. The list
// is asked from the server once per run, then drawn from MainApp::partners_cached.
class ScreenPartners : public RvxScreen, public ApiPartnersCaller {
    Q_OBJECT
public:
    static constexpr const char* NAME = "screen_partners";
    static inline const QString become_partner_url = QString::fromStdString(url("BECOME_PARTNER"));

    explicit ScreenPartners(const QString& name = QString::fromLatin1(NAME), QWidget* parent = nullptr);

    bool show_all() const { return partners_.show_all; }
    const Json& partner_list() const { return partners_.partner_list; }

    void init() override;
    void toggle_show_all(const QString& state);
    void delete_elements();
    void show_elements() override;
    void set_partner_list(const Json& result) override { partners_.set_partner_list(result); }

    // The tiles in the strip, left to right.
    std::vector<ClickableImageBox*> tiles() const;
    ScreenHeader* header() const { return header_; }
    ToggleButton* toggle() const { return toggle_; }
    QWidget* partners_grid() const { return strip_; }
    QScrollArea* tile_area() const { return area_; }
    IfBlock* donation_block() const { return donation_block_; }
    HyperlinkLabel* donation_link() const { return donation_link_; }
    HyperlinkLabel* partner_link() const { return partner_link_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Tiles are squares of the tile area's height less 30 dp; the strip is as wide as that many
    // heights of the area.
    void size_tiles();

    PartnersList partners_;
    ScreenHeader* header_;
    ToggleButton* toggle_;
    QScrollArea* area_;
    DragScroll* drag_;
    QWidget* strip_;
    QHBoxLayout* strip_row_;
    IfBlock* donation_block_;
    HyperlinkLabel* donation_link_;
    HyperlinkLabel* partner_link_;
};

}  // namespace rvx
