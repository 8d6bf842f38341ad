#include "appcode/views/concert/fitting_label.h"

#include <algorithm>

#include "appcode/utils/metrics.h"
#include "appcode/widgets/markup.h"

namespace rvx {

FittingLabel::FittingLabel(const TextStyle& style, QWidget* parent) : Label(parent), largest_(style.font_size) {
    set_text_style(style);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void FittingLabel::set_fitted_text(const QString& text) {
    set_text(text);
    fit();
}

void FittingLabel::resizeEvent(QResizeEvent* e) {
    Label::resizeEvent(e);
    fit();
}

void FittingLabel::fit() {
    const QRectF box = text_rect();
    TextStyle style = text_style();
    const double smallest = std::min(largest_, dp(SMALLEST_FONT_DP));
    MarkupRenderer probe;
    double size = largest_;
    for (; size > smallest; size -= dp(2)) {
        style.font_size = size;
        style.apply(probe, font(), box.width(), text());
        const QSizeF need = probe.size();
        if (need.height() <= box.height() + 0.5 && need.width() <= box.width() + 0.5) break;
    }
    style.font_size = std::max(size, smallest);
    set_text_style(style);
}

}  // namespace rvx
