/*
 * Provides the frame for popups that pick one value from a grid: derived classes add the widgets
 * in draw_elements() and store the result in store_choice(). Opening draws the form once, and
 * saving copies the marked row's value into selected_key before handing over.
 */
#include "appcode/forms/popups/selection_popup.h"

#include <QGridLayout>
#include <QVBoxLayout>
#include <exception>

#include "appcode/utils/main_app.h"
#include "appcode/utils/misc.h"

namespace rvx {

SelectionPopup::SelectionPopup(const QString& title_id, int columns, QWidget* parent)
    : TitledPopup(title_id, parent), columns_(columns) {
    column()->setSpacing(-1);  // the style's spacing between the header, the selector and the actions
    selector_ = new QWidget(this);
    grid_ = new QGridLayout(selector_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(10);
    column()->addWidget(selector_);
    column()->addStretch(1);
}

void SelectionPopup::open(QWidget* target) {
    Overlay::open(target);
    draw_form();
}

void SelectionPopup::draw_form() {
    // Opening the same popup again must not append a second set of rows and actions.
    if (drawn_) return;
    drawn_ = true;
    action_row_ = new ActionRow(this, {}, this);
    draw_elements();
    column()->addWidget(action_row_);
}

void SelectionPopup::add_to_selector(QWidget* widget) {
    widget->setParent(selector_);
    // Cells fill left to right, then down: with four columns the sixth widget (added_ is 5) lands
    // in row 1, column 1.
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
    // The last selected row wins; with none selected the fallback stands.
    for (SelectRow* r : rows())
        if (r->selected()) value = r->value();
    return value;
}

void SelectionPopup::save_form() {
    selected_key = selected_value(selected_key);
    try {
        // False keeps the popup open without a message from here; an exception is shown below.
        if (!store_choice()) return;
    } catch (const std::exception& e) {
        debug_print(e.what());
        if (MainApp* app = MainApp::get_running_app()) app->show_error(QString::fromStdString(e.what()));
        return;
    }
    dismiss();
}

}  // namespace rvx
