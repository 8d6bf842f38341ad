/*
 * Rebuilds a row of beat dots from a click pattern, giving each dot its strength, its index and
 * the shared handler. The row keeps no list of its own: dots() asks FlashingPointLabel for it.
 */
#include "appcode/widgets/beat_dot_row.h"

#include <QHBoxLayout>

#include "appcode/widgets/flashing_point.h"

namespace rvx {

BeatDotRow::BeatDotRow(QObject* handler, QWidget* parent) : QWidget(parent), handler_(handler) {
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
}

void BeatDotRow::draw(const std::vector<int>& pattern, int count) {
    // The loop runs over a returned vector, so taking dots out of the row does not disturb it.
    for (FlashingPointLabel* dot : dots()) {
        dot->hide();
        dot->setParent(nullptr);  // out of the row (and its layout) at once
        dot->deleteLater();
    }
    // A count beyond the pattern stops at its end; an empty pattern or a count of 0 leaves the row
    // empty.
    for (int i = 0; i < count && i < static_cast<int>(pattern.size()); ++i) {
        const int strength = pattern[static_cast<std::size_t>(i)];
        row_->addWidget(new FlashingPointLabel(strength, handler_.data(), i, true, this), 1);
    }
}

std::vector<FlashingPointLabel*> BeatDotRow::dots() const { return FlashingPointLabel::row_dots(this); }

}  // namespace rvx
