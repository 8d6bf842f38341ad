#include "appcode/views/screens/screen_parts.h"

#include <QHBoxLayout>
#include <QPainter>

#include "appcode/widgets/buttons.h"
#include "appcode/widgets/small_widgets.h"

namespace rvx {

ScreenHeader make_screen_header(QWidget* screen, double glyph_size, const std::function<void()>& back) {
    auto* row = new QWidget(screen);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* button = new SymbolButton(Icon::back, row);
    TextStyle style = button->text_style();
    style.font_size = glyph_size;
    button->set_text_style(style);
    // The row is shared 2 : 8 whatever the texts need.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    button->setMinimumSize(0, 0);
    button->bind_release(back);
    auto* title = new ScreenTitle(QString(), row);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(button, 2);
    layout->addWidget(title, 8);
    return {row, button, title};
}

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
