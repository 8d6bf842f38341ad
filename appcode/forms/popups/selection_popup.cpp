#include "appcode/forms/popups/selection_popup.h"

#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "appcode/forms/inputs.h"
#include "appcode/utils/metrics.h"

namespace rvx {

SelectionPopup::SelectionPopup(const QString& title, int columns, QWidget* parent)
    : Overlay(parent), title_(title), columns_(columns) {
    set_dismiss_on_escape(true);
    content_ = new QWidget(this);
    set_content(content_);
    column_ = new QVBoxLayout(content_);
    const int pad = static_cast<int>(dp(10));
    column_->setContentsMargins(pad, pad, pad, pad);
    auto* header_box = new QWidget(content_);
    header_box->setFixedHeight(static_cast<int>(dp(40)));
    auto* header_layout = new QVBoxLayout(header_box);
    header_layout->setContentsMargins(0, 0, 0, 0);
    header_ = new LabelFormHeader(title_, header_box);
    header_layout->addWidget(header_, 0, Qt::AlignTop);
    column_->addWidget(header_box);
    selector_ = new QWidget(content_);
    grid_ = new QGridLayout(selector_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(10);
    column_->addWidget(selector_);
    column_->addStretch(1);
}

void SelectionPopup::open(QWidget* target) {
    Overlay::open(target);
    draw_form();
}

void SelectionPopup::draw_form() {
    if (drawn_) return;
    drawn_ = true;
    action_row_ = new ActionRow(this, {}, content_);
    draw_elements();
    column_->addWidget(action_row_);
}

void SelectionPopup::add_to_selector(QWidget* widget) {
    widget->setParent(selector_);
    grid_->addWidget(widget, added_ / columns_, added_ % columns_);
    ++added_;
    if (auto* r = qobject_cast<SelectRow*>(widget)) rows_.push_back(r);
    widget->show();
}


SelectRow* SelectionPopup::row(const QString& value) const {
    for (SelectRow* r : rows())
        if (r->value() == value) return r;
    return nullptr;
}

QString SelectionPopup::selected_value(const QString& fallback) const {
    QString value = fallback;
    for (SelectRow* r : rows())
        if (r->selected()) value = r->value();
    return value;
}

void SelectionPopup::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), QColor::fromRgbF(0.15, 0.15, 0.15, 1));
}

void SelectionPopup::layout_content() { content_->setGeometry(rect()); }

}  // namespace rvx
