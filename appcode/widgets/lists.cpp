/*
 * Shows records as rows of a scrolling list, with either a view button per row or a selection.
 * populate_table() picks the needed keys out of the records and passes the rows to the model,
 * which keeps a selected mark beside each entry; the delegate paints from the model's roles.
 * Touches reach the lists only through a DragScroll on the viewport, as a press followed by a tap
 * or a cancel, while the view's own mouse handling is held back. The selectable lists hold the
 * chosen positions in selected_nodes_ and copy them to the model's marks and to Qt's selection
 * model.
 */
#include "appcode/widgets/lists.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <stdexcept>

#include "appcode/utils/metrics.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/drag_scroll.h"
#include "appcode/widgets/markup.h"
#include "appcode/widgets/press_button.h"

namespace rvx {

namespace {

// A missing key or a null gives empty text. A string is taken unquoted, since dump() would put
// quotes around it; other values are shown as JSON, so the number 5 reads 5.
QString text_of(const Json& entry, const char* key) {
    auto it = entry.find(key);
    if (it == entry.end() || it->is_null()) return {};
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

QFont pixel_font(double px) {
    QFont f;
    // QFont accepts only pixel sizes above zero, so a tiny size is raised to 1.
    f.setPixelSize(std::max(1, static_cast<int>(px)));
    return f;
}

}  // namespace

// --- model ---

int RecordListModel::rowCount(const QModelIndex& parent) const {
    // A flat list has no children, so a valid parent, which is one of the rows, reports none.
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(entries_.size())) return {};
    const Json& e = entries_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return text_of(e, "name");
    case DetailsRole: return text_of(e, "details");
    case SelectedRole: return selected(index.row());
    case SelectableRole: return selectable(index.row());
    case EntryRole: return QString::fromStdString(e.dump());
    default: return {};
    }
}

void RecordListModel::set_entries(std::vector<Json> entries) {
    beginResetModel();
    entries_ = std::move(entries);
    // selected_ must stay as long as entries_, one mark per row; selected() and set_selected()
    // check their range against it alone. It is resized inside the reset, so views do not see the
    // two out of step.
    selected_.assign(entries_.size(), 0);
    endResetModel();
}

bool RecordListModel::selected(int row) const {
    return row >= 0 && row < static_cast<int>(selected_.size()) && selected_[row];
}

void RecordListModel::set_selected(int row, bool on) {
    // A row out of range or already in the wanted state is left alone, so dataChanged() goes out
    // only for real changes and clear_selected() repaints just the marked rows.
    if (row < 0 || row >= static_cast<int>(selected_.size()) || bool(selected_[row]) == on) return;
    selected_[row] = on;
    const QModelIndex i = index(row);
    emit dataChanged(i, i, {SelectedRole});
}

void RecordListModel::clear_selected() {
    for (int row = 0; row < static_cast<int>(selected_.size()); ++row) set_selected(row, false);
}

bool RecordListModel::selectable(int row) const {
    if (row < 0 || row >= static_cast<int>(entries_.size())) return false;
    auto it = entries_[row].find("selectable");
    // Only an explicit boolean false bars a row; a missing key, null or 0 leaves it selectable.
    return it == entries_[row].end() || !it->is_boolean() || it->get<bool>();
}

// --- delegate ---

RecordRowDelegate::RecordRowDelegate(Kind kind, int row_height, QObject* parent)
    : QStyledItemDelegate(parent), kind_(kind), row_height_(row_height) {}

QSize RecordRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), row_height_);
}

// Painting and hit testing both use this rectangle, so the area that reacts is the one drawn.
// Selectable rows get an empty one, which paint() takes as no button.
QRect RecordRowDelegate::view_button_rect(const QRect& row) const {
    if (kind_ == Kind::Selectable) return {};
    const int side = static_cast<int>(dp(42));
    const int right_pad = kind_ == Kind::Simple ? static_cast<int>(dp(4)) : 8;
    // QRect::right() is the last pixel inside, hence the + 1. With a row 320 wide and 60 high at
    // the origin, a side of 42 and a pad of 4, the left edge is 319 - 4 - 42 + 1 = 274; the button
    // covers 274 to 315 and leaves 4 pixels free. Vertically it runs from 29 - 21 = 8 to 49.
    return QRect(row.right() - right_pad - side + 1, row.center().y() - side / 2, side, side);
}

void RecordRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QRect r = option.rect;
    // The painter is shared with the other rows, so its pen, brush, font and hints are restored at
    // the end.
    p->save();
    p->fillRect(r, Qt::black);
    if (kind_ == Kind::Selectable && index.data(RecordListModel::SelectedRole).toBool())
        p->fillRect(r, QColor::fromRgbF(0.0, 0.9, 0.1, 0.3));
    p->setPen(QPen(QColor::fromRgbF(0.5, 0.5, 0.5, 1), 1));
    // A one pixel outline reaches one pixel beyond the rectangle's width and height, so it is
    // shrunk to stay inside the row.
    p->drawRect(r.adjusted(0, 0, -1, -1));

    const QString name = index.data(RecordListModel::NameRole).toString();
    const QRect button = view_button_rect(r);
    if (kind_ == Kind::Simple) {
        QRect cell = r.adjusted(static_cast<int>(dp(10)), static_cast<int>(dp(4)), 0, -static_cast<int>(dp(4)));
        cell.setRight(button.left() - 1);
        p->setFont(pixel_font(dp(24)));
        p->setPen(Qt::white);
        p->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(name, Qt::ElideRight, cell.width()));
    } else {
        QRect cell = r.adjusted(8, 8, -8, -6);
        if (!button.isEmpty()) cell.setRight(button.left() - static_cast<int>(dp(6)) - 1);
        const QRect top(cell.left(), cell.top(), cell.width(), cell.height() / 2);
        // The lower line takes what the halving leaves over: a cell 47 high splits into 23 and 24.
        const QRect bottom(cell.left(), top.bottom() + 1, cell.width(), cell.height() - top.height());
        p->setFont(pixel_font(dp(20)));
        p->setPen(Qt::white);
        p->drawText(top, Qt::AlignLeft | Qt::AlignVCenter, p->fontMetrics().elidedText(name, Qt::ElideRight, top.width()));
        p->setFont(pixel_font(dp(14)));
        p->setPen(QColor::fromRgbF(1, 1, 1, 0.5));
        const QString details = index.data(RecordListModel::DetailsRole).toString();
        p->drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(details, Qt::ElideRight, bottom.width()));
    }
    if (!button.isEmpty()) {
        // The view button: the toolkit's untinted button look with the eye glyph.
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(index.row() == pressed_button_row_ ? QColor(50, 164, 206) : QColor(88, 88, 88));
        p->drawRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        p->setFont(icon_font(dp(26)));
        p->setPen(Qt::white);
        p->drawText(button, Qt::AlignCenter, Icon::view);
    }
    p->restore();
}

// --- RecycleList ---

RecycleList::RecycleList(RecordRowDelegate::Kind kind, double row_height_dp, QWidget* parent)
    : QListView(parent), row_height_(static_cast<int>(dp(row_height_dp))) {
    model_ = new RecordListModel(this);
    delegate_ = new RecordRowDelegate(kind, row_height_, this);
    setModel(model_);
    setItemDelegate(delegate_);
    // Rows share one height, so the view need not ask for the size of each one.
    setUniformItemSizes(true);
    // This stops the user's input from selecting through the view; code may still write to the
    // selection model, as sync_selection_model() does.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("QListView { background: black; }"));
    auto* drag = new DragScroll(this);
    // The event filter installed last runs first, so DragScroll sees the viewport's events before
    // the scroll area hands them to viewportEvent().
    drag->watch(viewport());
    connect(drag, &DragScroll::touch_down, this,
            [this](const QPoint& pos) { run_guarded([&] { on_touch_down(pos); }); });
    connect(drag, &DragScroll::tapped, this,
            [this](const QPoint& down, const QPoint& up) { run_guarded([&] { on_tap(down, up); }); });
    connect(drag, &DragScroll::touch_cancelled, this, [this] { run_guarded([this] { on_touch_cancel(); }); });
}

void RecycleList::set_data(std::vector<Json> entries) { model_->set_entries(std::move(entries)); }

QRect RecycleList::row_rect(int row) const { return visualRect(model_->index(row)); }

void RecycleList::populate_with(const std::vector<Json>& elements,
                                const std::vector<std::pair<const char*, const char*>>& keys) {
    // The rows are built in full before set_data(), so a missing key throws while the list still
    // shows its old content. Keys not asked for are dropped: with id to idx and name to name, {id:
    // 7, name: A, x: 1} becomes {idx: 7, name: A}.
    std::vector<Json> rows;
    rows.reserve(elements.size());
    for (const Json& element : elements) {
        Json row = Json::object();
        for (const auto& [from, to] : keys) {
            auto it = element.is_object() ? element.find(from) : element.end();
            if (!element.is_object() || it == element.end())
                throw std::out_of_range(std::string("'") + from + "'");
            row[to] = *it;
        }
        rows.push_back(std::move(row));
    }
    set_data(std::move(rows));
}

void RecycleList::on_touch_down(const QPoint&) {}
void RecycleList::on_tap(const QPoint&, const QPoint&) {}
void RecycleList::on_touch_cancel() {}

bool RecycleList::viewportEvent(QEvent* e) {
    // The viewport's presses, moves and releases are the DragScroll's, which sees them first; the
    // view's own pressing, selecting and double-click handling never run.
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        // Other buttons are not part of the scroll gesture and go on to QListView.
        if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) break;
        e->accept();
        return true;
    case QEvent::MouseMove:
    // A quick second mouse press arrives as a double click. DragScroll starts no press from it and
    // ignores the release that follows, so it makes no second tap.
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        e->accept();
        return true;
    default:
        break;
    }
    return QListView::viewportEvent(e);
}

// --- lists with a view button ---

void RecycleOpenList::on_touch_down(const QPoint& pos) {
    const QModelIndex i = indexAt(pos);
    // A press beside the button leaves no row pressed, and the tap that may follow then does
    // nothing.
    pressed_row_ = -1;
    if (i.isValid() && delegate_->view_button_rect(visualRect(i)).contains(pos)) {
        pressed_row_ = i.row();
        delegate_->set_pressed_button_row(pressed_row_);
        viewport()->update();
    }
}

void RecycleOpenList::on_touch_cancel() {
    pressed_row_ = -1;
    delegate_->set_pressed_button_row(-1);
    viewport()->update();
}

void RecycleOpenList::on_tap(const QPoint&, const QPoint& up) {
    // The row is copied first because on_touch_cancel(), which takes the pressed look away, resets
    // pressed_row_.
    const int row = pressed_row_;
    on_touch_cancel();
    // The entries may have been replaced between press and lift, so the row is checked against the
    // present size.
    if (row < 0 || row >= static_cast<int>(data().size())) return;
    // The finger must also be lifted on the button; the row is located afresh, as its place may
    // have changed since the press.
    if (!delegate_->view_button_rect(row_rect(row)).contains(up)) return;
    // The entry is copied because the handler may replace the list's data while it runs. An entry
    // without idx passes a null value on.
    const Json entry = data()[row];
    if (open_handler) open_handler(entry.contains("idx") ? entry["idx"] : Json());
}

RVSimpleList::RVSimpleList(QWidget* parent) : RecycleOpenList(RecordRowDelegate::Kind::Simple, 60, parent) {}

void RVSimpleList::populate_table(const std::vector<Json>& elements) {
    // The record's id is renamed to idx because that is the key on_tap() hands to open_handler.
    populate_with(elements, {{"id", "idx"}, {"name", "name"}});
}

RVDetailedList::RVDetailedList(QWidget* parent) : RecycleOpenList(RecordRowDelegate::Kind::Detailed, 60, parent) {}

void RVDetailedList::populate_table(const std::vector<Json>& elements) {
    populate_with(elements, {{"id", "idx"}, {"name", "name"}, {"details", "details"}});
}

// --- selectable and radio lists ---

RVSelectableList::RVSelectableList(QWidget* parent) : RVSelectableList(true, parent) {}

RVSelectableList::RVSelectableList(bool multiselect, QWidget* parent)
    : RecycleList(RecordRowDelegate::Kind::Selectable, 56, parent), multiselect_(multiselect) {}

void RVSelectableList::populate_table(const std::vector<Json>& elements) {
    // Here the id keeps its name, as get_selected() reads it with at(), which throws if it is
    // missing.
    populate_with(elements, {{"id", "id"}, {"name", "name"}, {"details", "details"}});
}

void RVSelectableList::set_data(std::vector<Json> entries) {
    // Positions would name other records after the change: the selection starts again.
    selected_nodes_.clear();
    RecycleList::set_data(std::move(entries));
    // This follows the model reset, so Qt's selection is emptied against the new rows. The signal
    // then goes out even if nothing had been selected.
    sync_selection_model();
    emit selection_changed();
}

// The ids come in the order of selection, not of the rows: choosing row 3 and then row 1 gives the
// id of row 3 first.
std::vector<Json> RVSelectableList::get_selected() const {
    std::vector<Json> ids;
    ids.reserve(selected_nodes_.size());
    for (int index : selected_nodes_) ids.push_back(data().at(index).at("id"));
    return ids;
}

// Returns false only for a row out of range. Whether a row may be selected is checked in on_tap(),
// not here, so a direct call can select a barred one.
bool RVSelectableList::select_with_touch(int index) {
    if (index < 0 || index >= static_cast<int>(data().size())) return false;
    auto it = std::find(selected_nodes_.begin(), selected_nodes_.end(), index);
    if (multiselect_) {
        // With several choices allowed, a second tap on a row takes it out again.
        if (it != selected_nodes_.end()) {
            selected_nodes_.erase(it);
            apply_selection(index, false);
        } else {
            selected_nodes_.push_back(index);
            apply_selection(index, true);
        }
    } else {
        // Choosing the sole selected row again counts as handled but changes nothing and sends no
        // signal.
        if (it != selected_nodes_.end() && selected_nodes_.size() == 1) return true;
        const std::vector<int> previous = selected_nodes_;
        // The old choice is copied before it is replaced, so its marks can be cleared: going from
        // row 2 to row 5 stores 5, then unmarks 2 and marks 5.
        selected_nodes_ = {index};
        for (int old : previous)
            if (old != index) apply_selection(old, false);
        apply_selection(index, true);
    }
    sync_selection_model();
    emit selection_changed();
    return true;
}

void RVSelectableList::apply_selection(int index, bool is_selected) { model_->set_selected(index, is_selected); }

void RVSelectableList::on_tap(const QPoint& down, const QPoint&) {
    // The row under the press counts, not the one under the lift, so a small slip without a drag
    // cannot pick a neighbour.
    const QModelIndex i = indexAt(down);
    if (i.isValid() && model_->selectable(i.row())) select_with_touch(i.row());
}

void RVSelectableList::sync_selection_model() {
    QItemSelectionModel* sm = selectionModel();
    if (!sm) return;
    QItemSelection selection;
    for (int index : selected_nodes_) selection.select(model_->index(index), model_->index(index));
    // The whole selection is replaced each time, so Qt's copy cannot keep rows that have left
    // selected_nodes_.
    sm->select(selection, QItemSelectionModel::ClearAndSelect);
}

RVRadioList::RVRadioList(QWidget* parent) : RVSelectableList(false, parent) {}

void RVRadioList::select_radio(int index) {
    // Clearing first keeps at most one row marked; an index out of range leaves none. Only the
    // model's marks change here: selected_nodes_ and selection_changed() are the business of
    // select_with_touch().
    model_->clear_selected();
    model_->set_selected(index, true);
}

void RVRadioList::apply_selection(int index, bool is_selected) {
    // Unmarking needs no work of its own, since select_radio() clears the other rows when the new
    // one is marked.
    if (is_selected) select_radio(index);
}

void RVRadioList::on_tap(const QPoint& down, const QPoint& up) {
    const QModelIndex i = indexAt(down);
    // A radio choice cannot be tapped off. The test reads the model's mark, so it also holds for a
    // row marked through select_radio().
    if (i.isValid() && model_->selected(i.row())) return;
    RVSelectableList::on_tap(down, up);
}

}  // namespace rvx
