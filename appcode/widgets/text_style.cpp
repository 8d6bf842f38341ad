/*
 * Feeds a TextStyle to a MarkupRenderer: apply() takes the font and wrap width from the other two
 * methods and passes the text last.
 */
#include "appcode/widgets/text_style.h"

#include <algorithm>
#include <cmath>

#include "appcode/widgets/markup.h"

namespace rvx {

QFont TextStyle::font(const QFont& base) const {
    QFont f = base;
    if (!font_name.isEmpty()) {
        const QString family = font_family_for(font_name);
        if (!family.isEmpty()) f.setFamilies({family});
    }
    // setPixelSize() rejects sizes below 1, so 0.3, rounded to 0, becomes 1.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(font_size))));
    // A base that is already bold stays bold when this is false.
    if (bold) f.setBold(true);
    return f;
}

double TextStyle::wrap_width(double box_width) const {
    return wrap ? std::max(1.0, box_width - wrap_inset) : 0;
}

void TextStyle::apply(MarkupRenderer& renderer, const QFont& base, double box_width, const QString& text,
                      const QColor& shown_color) const {
    renderer.set_font(font(base));
    renderer.set_color(shown_color);
    renderer.set_alignment(alignment);
    renderer.set_wrap_width(wrap_width(box_width));
    renderer.set_text(text, markup);
}

}  // namespace rvx
