/*
 * A label whose constructor gives keep_fitted() the style's font size as the upper bound for its
 * text.
 */
#include "appcode/views/concert/fitting_label.h"

#include <algorithm>

#include "appcode/utils/metrics.h"

namespace rvx {

FittingLabel::FittingLabel(const TextStyle& style, QWidget* parent) : Label(parent), largest_(style.font_size) {
    set_text_style(style);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The minimum keeps the bounds in order when the style's font is already below the smallest
    // size.
    keep_fitted(largest_, std::min(largest_, dp(SMALLEST_FONT_DP)), dp(2));
}

void FittingLabel::set_fitted_text(const QString& text) { set_text(text); }

}  // namespace rvx
