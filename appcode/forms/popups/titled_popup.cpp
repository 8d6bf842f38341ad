/*
 * Builds the frame of a titled popup: ground, Escape handling and a column whose first entry is
 * the header box, so whatever a derived class adds to column() lands below the title.
 */
#include "appcode/forms/popups/titled_popup.h"

#include <QVBoxLayout>

#include "appcode/forms/inputs.h"
#include "appcode/utils/metrics.h"
#include "kivy_translate/kvtranslate.h"

namespace rvx {

TitledPopup::TitledPopup(const QString& title_id, QWidget* parent, double header_dp)
    : Overlay(parent), title_(title_id.isEmpty() ? QString() : Trans::_(title_id)) {
    set_dim_color(QColor::fromRgbF(0.15, 0.15, 0.15, 1));
    set_dismiss_on_escape(true);
    column_ = new QVBoxLayout(this);
    const int pad = static_cast<int>(dp(PADDING_DP));
    column_->setContentsMargins(pad, pad, pad, pad);
    column_->setSpacing(0);

    auto* header_box = new QWidget(this);
    header_box->setFixedHeight(static_cast<int>(dp(header_dp)));
    auto* header_column = new QVBoxLayout(header_box);
    header_column->setContentsMargins(0, 0, 0, 0);
    header_column->addWidget(new LabelFormHeader(title_, header_box), 0, Qt::AlignTop);
    column_->addWidget(header_box);
}

}  // namespace rvx
