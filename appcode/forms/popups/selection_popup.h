#pragma once
#include <QString>
#include <vector>

#include "appcode/forms/rows.h"
#include "appcode/widgets/overlay.h"

class QGridLayout;
class QVBoxLayout;

namespace rvx {

class LabelFormHeader;

// A one-of-many choice over the whole window on opaque dark grey: the title in a form header, the
// selector grid that draw_elements() fills, and the action row (Close dismisses, Save runs
// save_form()). Escape dismisses it too. A popup is opened once: the opener makes a new one each time.
class SelectionPopup : public Overlay, public ActionRowHost {
    Q_OBJECT
public:
    QString title() const { return title_; }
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

protected:
    SelectionPopup(const QString& title, int columns, QWidget* parent);
    // Adds the rows (and their neighbours) to the selector grid, column by column.
    virtual void draw_elements() = 0;
    void add_to_selector(QWidget* widget);
    void paintEvent(QPaintEvent* e) override;
    void layout_content() override;

private:
    void draw_form();
    QString title_;
    int columns_;
    int added_ = 0;
    bool drawn_ = false;
    QWidget* content_;
    QVBoxLayout* column_;
    LabelFormHeader* header_;
    QWidget* selector_;
    QGridLayout* grid_;
    ActionRow* action_row_ = nullptr;
    std::vector<SelectRow*> rows_;
};

}  // namespace rvx
