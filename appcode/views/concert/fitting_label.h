#pragma once
#include <QString>

#include "appcode/widgets/small_widgets.h"
#include "appcode/widgets/text_style.h"

namespace rvx {

// A label of the concert tab's large type: its text in the style's font size where it fits its
// box, and smaller where it would not (a long song name, "12/12" in a kiosk's quarter width), so
// nothing spills over its neighbours or is cut off. Its height never follows the text: the tab's
// rows keep their shares.
class FittingLabel : public Label {
    Q_OBJECT
public:
    static constexpr double SMALLEST_FONT_DP = 14;

    // style: the look at the largest size (style.font_size).
    explicit FittingLabel(const TextStyle& style, QWidget* parent = nullptr);
    void set_fitted_text(const QString& text);
    double largest_font_size() const { return largest_; }
    bool hasHeightForWidth() const override { return false; }

private:
    double largest_;
};

}  // namespace rvx
