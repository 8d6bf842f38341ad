/*
 * Holds pieces shared by information screens: a link with a uniform text style and a body with a
 * tinted background.
 */
#include "appcode/views/screens/screen_parts.h"

#include <QPainter>

#include "appcode/utils/metrics.h"
#include "appcode/widgets/small_widgets.h"

namespace rvx {

HyperlinkLabel* make_link(QWidget* parent, const QString& message_id, Qt::Alignment alignment, const QString& ref) {
    auto* link = new HyperlinkLabel(parent);
    TextStyle style = link->text_style();
    style.font_size = dp(18);
    style.alignment = alignment;
    link->set_text_style(style);
    link->bind_link_text(message_id, ref);
    return link;
}

void ScreenBody::paintEvent(QPaintEvent*) {
    // The temporary painter ends with this statement, so it is finished before paintEvent returns.
    QPainter(this).fillRect(rect(), QColor::fromRgbF(1, 1, 1, 0.1));
}

}  // namespace rvx
