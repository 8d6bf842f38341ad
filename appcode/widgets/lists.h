#pragma once
#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <functional>
#include <vector>

#include "appcode/utils/json.h"

namespace rvx {

// The entries of a recycled list (one JSON object per row, in display order) and each row's
// `selected` flag. Only the rows in sight are painted; nothing is built per row.
class RecordListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { NameRole = Qt::UserRole + 1, DetailsRole, SelectedRole, SelectableRole, EntryRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const std::vector<Json>& entries() const { return entries_; }
    void set_entries(std::vector<Json> entries);  // clears every row's flag
    bool selected(int row) const;
    void set_selected(int row, bool on);
    void clear_selected();
    bool selectable(int row) const;  // the entry's "selectable", true when absent

private:
    std::vector<Json> entries_;
    std::vector<char> selected_;
};

// Paints the rows: black with a grey outline, name over details, the tint of a selected row, and
// the view button of simple and detailed rows.
class RecordRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Kind { Simple, Detailed, Selectable };
    RecordRowDelegate(Kind kind, int row_height, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Where a row drawn in row_rect shows its view button; empty for selectable rows.
    QRect view_button_rect(const QRect& row_rect) const;
    void set_pressed_button_row(int row) { pressed_button_row_ = row; }

private:
    Kind kind_;
    int row_height_;
    int pressed_button_row_ = -1;
};

// A scrolling list of records over RecordListModel (QListView, uniform rows). A finger or the left
// mouse button drags the list, with kinetic scrolling (a DragScroll watching the viewport); a touch
// that is lifted without dragging is a tap, and only a tap selects or opens. A touch that stops a
// running flick is no tap.
class RecycleList : public QListView {
    Q_OBJECT
public:
    RecycleList(RecordRowDelegate::Kind kind, double row_height_dp, QWidget* parent = nullptr);

    const std::vector<Json>& data() const { return model_->entries(); }
    // Replaces every entry; the selection starts again empty.
    virtual void set_data(std::vector<Json> entries);
    RecordListModel* record_model() const { return model_; }
    RecordRowDelegate* row_delegate() const { return delegate_; }
    int row_height() const { return row_height_; }
    // Visual rectangle of row (viewport coordinates), for tests and owners.
    QRect row_rect(int row) const;

protected:
    // Builds one entry per element holding keys (element key -> entry key), in order; throws
    // std::out_of_range naming the first missing key and leaves data unchanged.
    void populate_with(const std::vector<Json>& elements,
                       const std::vector<std::pair<const char*, const char*>>& keys);
    // A finger or the left button went down at pos (viewport coordinates): feedback only.
    virtual void on_touch_down(const QPoint& pos);
    // It was lifted at up without dragging the list: a tap that went down at down.
    virtual void on_tap(const QPoint& down, const QPoint& up);
    // The touch became a drag of the list, stopped a flick or was cancelled: no tap follows.
    virtual void on_touch_cancel();
    bool viewportEvent(QEvent* e) override;

    RecordListModel* model_;
    RecordRowDelegate* delegate_;
    int row_height_;
};

// Lists whose rows carry a view button: releasing it calls open_handler with the entry's idx.
class RecycleOpenList : public RecycleList {
    Q_OBJECT
public:
    using RecycleList::RecycleList;
    std::function<void(const Json& idx)> open_handler;

protected:
    void on_touch_down(const QPoint& pos) override;
    void on_tap(const QPoint& down, const QPoint& up) override;
    void on_touch_cancel() override;

private:
    int pressed_row_ = -1;
};

// Rows of a name and a view button, 60 dp high; entries {idx, name}.
class RVSimpleList : public RecycleOpenList {
    Q_OBJECT
public:
    explicit RVSimpleList(QWidget* parent = nullptr);
    void populate_table(const std::vector<Json>& elements);  // needs id, name
};

// Rows of name over details with a view button, 60 dp high; entries {idx, name, details}.
class RVDetailedList : public RecycleOpenList {
    Q_OBJECT
public:
    explicit RVDetailedList(QWidget* parent = nullptr);
    void populate_table(const std::vector<Json>& elements);  // needs id, name, details
};

// Rows that touches mark and unmark, several at a time, 56 dp high; entries {id, name, details}
// or whole records. The selection is the ordered list of selected positions.
class RVSelectableList : public RecycleList {
    Q_OBJECT
public:
    explicit RVSelectableList(QWidget* parent = nullptr);

    void populate_table(const std::vector<Json>& elements);  // needs id, name, details
    void set_data(std::vector<Json> entries) override;
    // The `id` of each selected entry, in the order of selection.
    std::vector<Json> get_selected() const;
    const std::vector<int>& selected_nodes() const { return selected_nodes_; }
    bool multiselect() const { return multiselect_; }

    // A touch on the row at index: toggles it (several at a time) or, with single selection,
    // makes it the only one. True when the touch was used.
    bool select_with_touch(int index);
    // Called for each change of an entry's selection: sets the row's `selected`.
    virtual void apply_selection(int index, bool is_selected);

signals:
    void selection_changed();

protected:
    RVSelectableList(bool multiselect, QWidget* parent);
    // A tap selects the row it went down on.
    void on_tap(const QPoint& down, const QPoint& up) override;
    void sync_selection_model();

    bool multiselect_;
    std::vector<int> selected_nodes_;
};

// Rows of which one is chosen: touching another row moves the choice; touching the chosen row
// changes nothing.
class RVRadioList : public RVSelectableList {
    Q_OBJECT
public:
    explicit RVRadioList(QWidget* parent = nullptr);
    // Clears `selected` on every row, then sets it on index.
    void select_radio(int index);
    void apply_selection(int index, bool is_selected) override;

protected:
    void on_tap(const QPoint& down, const QPoint& up) override;
};

}  // namespace rvx
