/*
 * Lets the user pick one of several labelled values from a list opened by a button. A release on
 * FormDropDownTrigger opens its FormDropDown over the window, which places the FormDropDownList
 * beside the button. A tap on a row goes from the list to FormDropDown::select, whose on_select
 * handler leads back to the trigger; there the label and value are stored and the callback runs
 * before the list closes. The trigger owns the drop-down and reuses it for each opening. Rows and
 * options match by index alone, so both must keep the same order.
 */
#include "appcode/forms/drop_down.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <stdexcept>

#include "appcode/utils/metrics.h"

namespace rvx {

namespace {

constexpr double kRowHeightDp = 36;
constexpr double kFontSizeDp = 18;

// An option row drawn as the toolkit's button (grey face, blue while pressed), its text centred.
class OptionDelegate : public QStyledItemDelegate {
public:
    OptionDelegate(int row_height, QObject* parent) : QStyledItemDelegate(parent), row_height_(row_height) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), row_height_);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRectF r = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QPainterPath face;
        face.addRoundedRect(r, 3, 3);
        p->fillPath(face, index.row() == pressed_row ? QColor(50, 164, 206) : QColor(88, 88, 88));
        QFont f = p->font();
        // QFont::setPixelSize needs a size above zero, hence the lower limit of 1.
        f.setPixelSize(std::max(1, static_cast<int>(dp(kFontSizeDp))));
        p->setFont(f);
        p->setPen(Qt::white);
        // The row holds the untranslated label; looking it up on each paint lets the list follow a
        // change of language.
        const QString text = translated(index.data(RecordListModel::NameRole).toString(), TextLookup::catalogue);
        p->drawText(option.rect, Qt::AlignCenter, p->fontMetrics().elidedText(text, Qt::ElideRight, option.rect.width()));
        p->restore();
    }

    // Row drawn as pressed; -1 matches no row.
    int pressed_row = -1;

private:
    int row_height_;
};

}  // namespace

// For example, in an area 400 wide and 800 high, an opener at x 300, y 700, 150 wide and 36 high
// has its list moved to x 250. A list 216 high does not fit in the 64 below, so it goes above at y
// 700 - 216 = 484.
QRect drop_down_geometry(QSize area, const QRect& opener, int content_height) {
    const int width = opener.width();
    int x = opener.x();
    if (x + width > area.width()) x = area.width() - width;
    // An opener wider than the area makes x negative in the step before; the list then starts at
    // the left edge and runs over the right one.
    x = std::max(x, 0);
    const int room_below = area.height() - (opener.y() + opener.height());
    const int room_above = opener.y();
    if (content_height <= room_below) return QRect(x, opener.y() + opener.height(), width, content_height);
    if (content_height <= room_above) return QRect(x, opener.y() - content_height, width, content_height);
    // With equal room on both sides the list goes above. The limit at 0 keeps the height from
    // turning negative when the opener lies partly outside the area.
    if (room_above < room_below) return QRect(x, opener.y() + opener.height(), width, std::max(room_below, 0));
    return QRect(x, 0, width, std::max(room_above, 0));
}

// --- FormDropDownList ---

FormDropDownList::FormDropDownList(FormDropDown* dropdown)
    : RecycleList(RecordRowDelegate::Kind::Selectable, kRowHeightDp, dropdown), dropdown_(dropdown) {
    // set_pressed_row casts the item delegate to OptionDelegate, so no other delegate may be set
    // on this list. The view does not own its delegate; the parent frees it.
    setItemDelegate(new OptionDelegate(row_height(), this));
}

void FormDropDownList::set_options(const std::vector<FormDropDownOption>& options) {
    std::vector<Json> rows;
    rows.reserve(options.size());
    // A row carries just the label. The value is fetched from the drop-down's options by row
    // number in on_tap.
    for (const FormDropDownOption& o : options) rows.push_back(Json{{"name", o.label.toStdString()}});
    set_data(std::move(rows));
}

void FormDropDownList::set_pressed_row(int row) {
    static_cast<OptionDelegate*>(itemDelegate())->pressed_row = row;
    // The delegate is no widget and cannot ask for a repaint itself, so the viewport is updated
    // here.
    viewport()->update();
}

// A touch on empty space gives an invalid index whose row is -1, which marks nothing.
void FormDropDownList::on_touch_down(const QPoint& pos) { set_pressed_row(indexAt(pos).row()); }

void FormDropDownList::on_touch_cancel() { set_pressed_row(-1); }

void FormDropDownList::on_tap(const QPoint& down, const QPoint& up) {
    set_pressed_row(-1);
    const QModelIndex at = indexAt(down);
    // Like a button: released over the row it went down on.
    if (!at.isValid() || indexAt(up) != at) return;
    const auto& options = dropdown_->options();
    if (at.row() < static_cast<int>(options.size())) dropdown_->select(options[at.row()]);
}

// --- FormDropDown ---

FormDropDown::FormDropDown(QWidget* parent) : Overlay(parent), list_(new FormDropDownList(this)) {
    set_content(list_);
    set_auto_dismiss(true);
    set_dismiss_on_escape(true);
    // The trigger keeps a pointer to the drop-down and opens it again, so a dismissal must not
    // delete it.
    set_delete_on_dismiss(false);
}

void FormDropDown::add_option(FormDropDownOption option) {
    options_.push_back(std::move(option));
    list_->set_options(options_);
}

void FormDropDown::open_for(QWidget* opener) {
    if (!opener) return;
    // Stops watching the former opener, whose moves would otherwise still trigger a layout.
    // Installing the filter again on the same opener does not double it.
    if (attach_to_ && attach_to_ != opener) attach_to_->removeEventFilter(this);
    attach_to_ = opener;
    opener->installEventFilter(this);
    // The list outlives its closing, so the scroll position of the last use is reset.
    list_->verticalScrollBar()->setValue(0);
    open(opener->window());
    // Must follow open(), because layout_content does nothing unless the drop-down's parent is the
    // opener's window.
    layout_content();
}

void FormDropDown::select(const FormDropDownOption& option) {
    const FormDropDownOption chosen = option;  // the handler may change the options
    try {
        if (on_select) on_select(chosen);
    } catch (...) {
        dismiss();
        throw;
    }
    dismiss();
}

QRect FormDropDown::list_geometry() const { return list_->geometry(); }

void FormDropDown::layout_content() {
    // attach_to_ becomes null by itself when the opener is destroyed.
    if (!attach_to_) return;
    QWidget* window = attach_to_->window();
    if (parentWidget() != window) return;  // not opened over the opener's window
    // Maps the opener's corner to the window and from there into the drop-down's own coordinates,
    // the ones setGeometry on the list expects.
    const QPoint top_left = mapFrom(window, attach_to_->mapTo(window, QPoint(0, 0)));
    const QRect opener(top_left, attach_to_->size());
    const int content = list_->row_height() * static_cast<int>(options_.size());
    list_->setGeometry(drop_down_geometry(size(), opener, content));
}

// Keeps an open list beside its opener when that moves or changes size. The event itself is passed
// on, not consumed.
bool FormDropDown::eventFilter(QObject* watched, QEvent* e) {
    if (watched == attach_to_ && (e->type() == QEvent::Move || e->type() == QEvent::Resize) && is_open())
        layout_content();
    return Overlay::eventFilter(watched, e);
}

// --- FormDropDownTrigger ---

FormDropDownTrigger::FormDropDownTrigger(const QString& name, const Json& choices, std::optional<Initial> initial,
                                         std::function<void()> callback, QWidget* parent)
    : Button(parent), callback(std::move(callback)), name_(name), initial_(std::move(initial)) {
    if (!choices.is_object()) throw std::invalid_argument("the choices of a drop-down must be a dictionary");
    choices_ = choices;
    set_text_style({.font_size = dp(kFontSizeDp)});
    setFixedHeight(static_cast<int>(dp(kRowHeightDp)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    create_options();
    handle_initial();
    // Set last, so that the initial value stored by handle_initial does not run the callback.
    initialized_ = true;
}

FormDropDownTrigger::~FormDropDownTrigger() {
    // Open, the list belongs to the window; it goes with its opener.
    delete dropdown_.data();
}

void FormDropDownTrigger::create_options() {
    dropdown_ = new FormDropDown(this);
    for (const auto& [label, value] : choices_.items())
        dropdown_->add_option({QString::fromStdString(label), value});
    bind_release([this] { dropdown_->open_for(this); });
    dropdown_->on_select = [this](const FormDropDownOption& option) { select_value(option); };
}

void FormDropDownTrigger::handle_initial() {
    if (!initial_) return;
    // setText shows the initial text as it is, whereas select_value binds its label to the
    // catalogue.
    setText(initial_->first);
    set_value(initial_->second);
}

// The label changes first, so a callback started by set_value already reads the new text. It
// changes even when the value is equal and no callback runs.
void FormDropDownTrigger::select_value(const FormDropDownOption& option) {
    bind_text(option.label, TextLookup::catalogue);
    set_value(option.value);
}

void FormDropDownTrigger::set_value(const Json& value) {
    if (value == value_) return;
    // Stored before on_value, so the callback reads the new value.
    value_ = value;
    on_value();
}

void FormDropDownTrigger::on_value() {
    if (callback && initialized_) callback();
}

}  // namespace rvx
