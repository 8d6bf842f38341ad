#pragma once
#include <QString>

#include "appcode/widgets/overlay.h"

class QVBoxLayout;

namespace rvx {

// A popup over the whole window on opaque dark grey, its title in a form header at the top of a box
// header_dp high, its content below in column() (10 dp from the edges, nothing between the rows).
// The title is a message id, shown in the language of the moment the popup is made; Escape
// dismisses the popup. The login, account, selection popups and the record editors derive from it.
class TitledPopup : public Overlay {
    Q_OBJECT
public:
    static constexpr double PADDING_DP = 10;  // between the window's edges and the content

    // The title as shown.
    QString title() const { return title_; }

protected:
    TitledPopup(const QString& title_id, QWidget* parent, double header_dp = 40);
    QVBoxLayout* column() const { return column_; }

private:
    QString title_;
    QVBoxLayout* column_;
};

}  // namespace rvx
