/*
 * Builds the bar at the top of a screen, with a back arrow and a title side by side.
 */
#include "appcode/views/screens/screen_header.h"

#include <QHBoxLayout>

#include "appcode/utils/metrics.h"
#include "appcode/views/base_screen.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/small_widgets.h"

namespace rvx {

ScreenHeader::ScreenHeader(RvxScreen* screen, const QString& title_id, int back_share, int title_share)
    : QWidget(screen) {
    setMaximumHeight(static_cast<int>(dp(MAX_HEIGHT_DP)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    back_ = new SymbolButton(Icon::back, this);
    back_->setObjectName(QStringLiteral("button_back"));
    TextStyle style = back_->text_style();
    style.font_size = dp(32);
    back_->set_text_style(style);
    // An ignored width hint leaves the split to the shares: with 20 and 80, a 400 px header gives
    // the arrow 80 px and the title 320, however long its text.
    back_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    // The captured screen is this header's parent, so it outlives the button.
    back_->bind_release([screen] { screen->back(); });
    title_ = new ScreenTitle(QString(), this);
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    title_->bind_text(title_id);
    row_->addWidget(back_, back_share);
    row_->addWidget(title_, title_share);
}

}  // namespace rvx
