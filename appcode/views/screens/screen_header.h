#pragma once
#include <QWidget>

class QHBoxLayout;

namespace rvx {

class RvxScreen;
class ScreenTitle;
class SymbolButton;

// The header of a secondary screen: the back arrow (32 dp, releasing it closes the screen) and the
// screen's title, which follows the language. At most 46 dp tall; extra widgets go to the right.
class ScreenHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr double MAX_HEIGHT_DP = 46;

    // The arrow takes back_share of the width and the title title_share (size hints as stretches).
    ScreenHeader(RvxScreen* screen, const QString& title_id, int back_share, int title_share);

    SymbolButton* back_button() const { return back_; }
    ScreenTitle* title() const { return title_; }
    QHBoxLayout* row() const { return row_; }

private:
    SymbolButton* back_;
    ScreenTitle* title_;
    QHBoxLayout* row_;
};

}  // namespace rvx
