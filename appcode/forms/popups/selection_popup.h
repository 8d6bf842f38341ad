#pragma once
#include <QString>
#include <vector>

#include "appcode/forms/popups/titled_popup.h"
#include "appcode/forms/rows.h"

class QGridLayout;

namespace rvx {

// A one-of-many choice over the whole window: the titled popup's header, the selector grid that
// draw_elements() fills, and the action row (Close dismisses, Save stores the choice). Escape
// dismisses it too. A popup is opened once: the opener makes a new one each time.
class SelectionPopup : public TitledPopup, public ActionRowHost {
    Q_OBJECT
public:
    // The choice: the stored value until a save takes the selected row's.
    QString selected_key;

    // The value of the selected row of the selector, else fallback.
    QString selected_value(const QString& fallback) const;
    // The rows of the selector, in order.
    const std::vector<SelectRow*>& rows() const { return rows_; }
    // The row of a value, or nullptr.
    SelectRow* row(const QString& value) const;
    ActionRow* action_row() const { return action_row_; }
    QWidget* selector() const { return selector_; }

    // Covers the application's window (or target) and builds the content.
    void open(QWidget* target = nullptr);
    void dismiss() override { Overlay::dismiss(); }
    // Takes the selected row's value as selected_key and stores it (store_choice), then closes. A
    // choice that cannot be stored leaves the popup open: store_choice has shown why, or what it
    // threw is shown in the application's error box.
    void save_form() override;

protected:
    // title_id: the message id of the title.
    SelectionPopup(const QString& title_id, int columns, QWidget* parent);
    // Adds the rows (and their neighbours) to the selector grid, column by column.
    virtual void draw_elements() = 0;
    // Stores selected_key and puts it into effect; false when it could not and has said why.
    virtual bool store_choice() = 0;
    void add_to_selector(QWidget* widget);

private:
    void draw_form();
    int columns_;
    int added_ = 0;
    bool drawn_ = false;
    QWidget* selector_;
    QGridLayout* grid_;
    ActionRow* action_row_ = nullptr;
    std::vector<SelectRow*> rows_;
};

}  // namespace rvx
