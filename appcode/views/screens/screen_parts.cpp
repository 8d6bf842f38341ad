#include "appcode/views/screens/screen_parts.h"

#include <QPainter>

#include "appcode/widgets/small_widgets.h"

namespace rvx {

void fit_font_size(Label* label, double largest, double smallest) {
    TextStyle style = label->text_style();
    const auto fits = [label, &style] {
        if (style.wrap) return label->heightForWidth(label->width()) <= label->height();
        return label->sizeHint().width() <= label->width();
    };
    for (double size = largest; size > smallest; size -= 1) {
        style.font_size = size;
        label->set_text_style(style);
        if (fits()) return;
    }
    style.font_size = smallest;
    label->set_text_style(style);
}

void ScreenBody::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), QColor::fromRgbF(1, 1, 1, 0.1));
}

}  // namespace rvx
