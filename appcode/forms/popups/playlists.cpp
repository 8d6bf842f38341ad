#include "appcode/forms/popups/playlists.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "appcode/utils/metrics.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/markup.h"
#include "kivy_translate/kvtranslate.h"

namespace rvx {

namespace {

QFont pixel_font(double px) {
    QFont f;
    f.setPixelSize(std::max(1, static_cast<int>(px)));
    return f;
}

// The toolkit's untinted button face: grey, blue while pressed, half transparent when disabled.
void paint_row_button(QPainter* p, const QRect& r, const QString& glyph, bool pressed, bool disabled) {
    QColor face = pressed ? QColor(50, 164, 206) : QColor(88, 88, 88);
    QColor ink = Qt::white;
    if (disabled) {
        face.setAlphaF(0.5);
        ink.setAlphaF(0.5);
    }
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(face);
    p->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p->setFont(icon_font(dp(16)));
    p->setPen(ink);
    p->drawText(r, Qt::AlignCenter, glyph);
}

}  // namespace

// --- SongOrderRowDelegate ---

SongOrderRowDelegate::SongOrderRowDelegate(int row_height, QObject* parent)
    : QStyledItemDelegate(parent), row_height_(row_height) {}

QSize SongOrderRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), row_height_);
}

QRect SongOrderRowDelegate::swap_rect(const QRect& row) const {
    const int side = static_cast<int>(dp(32));
    return QRect(row.left() + 8, row.center().y() - side / 2, side, side);
}

QRect SongOrderRowDelegate::remove_rect(const QRect& row) const {
    const int side = static_cast<int>(dp(32));
    return QRect(row.right() - 8 - side + 1, row.center().y() - side / 2, side, side);
}

SongOrderRowDelegate::Part SongOrderRowDelegate::part_at(const QRect& row, const QPoint& pos) const {
    if (swap_rect(row).contains(pos)) return Part::swap;
    if (remove_rect(row).contains(pos)) return Part::remove;
    return Part::none;
}

void SongOrderRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QRect r = option.rect;
    p->save();
    p->fillRect(r, Qt::black);
    p->setPen(QPen(QColor::fromRgbF(0.5, 0.5, 0.5, 1), 1));
    p->drawRect(r.adjusted(0, 0, -1, -1));
    if (index.data(RecordListModel::SelectedRole).toBool()) p->fillRect(r, QColor::fromRgbF(0.2, 0.2, 1, 0.5));

    const QRect swap = swap_rect(r), remove = remove_rect(r);
    const int spacing = static_cast<int>(dp(6));
    const QRect cell(swap.right() + 1 + spacing, r.top() + 8, remove.left() - spacing - swap.right() - 1 - spacing,
                     r.height() - 8 - 6);
    const QRect top(cell.left(), cell.top(), cell.width(), cell.height() / 2);
    const QRect bottom(cell.left(), top.bottom() + 1, cell.width(), cell.height() - top.height());
    p->setFont(pixel_font(dp(16)));
    p->setPen(Qt::white);
    const QString name = index.data(RecordListModel::NameRole).toString();
    p->drawText(top, Qt::AlignLeft | Qt::AlignVCenter, p->fontMetrics().elidedText(name, Qt::ElideRight, top.width()));
    p->setFont(pixel_font(dp(12)));
    p->setPen(QColor::fromRgbF(1, 1, 1, 0.5));
    const QString details = index.data(RecordListModel::DetailsRole).toString();
    p->drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(details, Qt::ElideRight, bottom.width()));

    const bool pressed_row = index.row() == pressed_row_ && !buttons_disabled_;
    paint_row_button(p, swap, Icon::swap_position, pressed_row && pressed_part_ == Part::swap, buttons_disabled_);
    paint_row_button(p, remove, Icon::trash, pressed_row && pressed_part_ == Part::remove, buttons_disabled_);
    p->restore();
}

// --- RVSongOrderList ---

RVSongOrderList::RVSongOrderList(QWidget* parent) : RecycleList(RecordRowDelegate::Kind::Simple, 48, parent) {
    setObjectName(QStringLiteral("rv_playlist_song_list"));
    order_delegate_ = new SongOrderRowDelegate(row_height_, this);
    setItemDelegate(order_delegate_);
}

void RVSongOrderList::populate_table(const std::vector<Json>& elements) {
    std::vector<Json> rows;
    rows.reserve(elements.size());
    int position = 0;
    for (const Json& element : elements) {
        Json row = Json::object();
        for (const char* key : {"id", "name", "details"})
            if (!element.is_object() || !element.contains(key)) throw std::out_of_range(std::string("'") + key + "'");
        row["idx"] = element.at("id");
        row["name"] = element.at("name");
        row["position"] = position++;
        row["details"] = element.at("details");
        row["selected"] = false;
        rows.push_back(std::move(row));
    }
    set_data(std::move(rows));
    unselect_all_buttons();
    refresh_views();
}

std::vector<qint64> RVSongOrderList::get_current_song_order() const {
    std::vector<qint64> order;
    order.reserve(data().size());
    for (const Json& row : data()) order.push_back(row.at("idx").get<qint64>());
    return order;
}

void RVSongOrderList::toggle_buttons_state(bool status) {
    order_delegate_->set_buttons_disabled(status);
    if (status) order_delegate_->set_pressed(-1, SongOrderRowDelegate::Part::none);
    viewport()->update();
}

void RVSongOrderList::unselect_all_buttons() { model_->clear_selected(); }

void RVSongOrderList::set_row_selected(int position, bool selected) { model_->set_selected(position, selected); }

bool RVSongOrderList::row_selected(int position) const { return model_->selected(position); }

void RVSongOrderList::refresh_views() {
    toggle_buttons_state(!(handler && handler->edit_mode()));
}

QRect RVSongOrderList::swap_button_rect(int row) const { return order_delegate_->swap_rect(row_rect(row)); }
QRect RVSongOrderList::remove_button_rect(int row) const { return order_delegate_->remove_rect(row_rect(row)); }

void RVSongOrderList::on_touch_down(const QPoint& pos) {
    const QModelIndex i = indexAt(pos);
    if (!i.isValid() || order_delegate_->buttons_disabled()) return;
    order_delegate_->set_pressed(i.row(), order_delegate_->part_at(visualRect(i), pos));
    viewport()->update();
}

void RVSongOrderList::on_touch_cancel() {
    order_delegate_->set_pressed(-1, SongOrderRowDelegate::Part::none);
    viewport()->update();
}

void RVSongOrderList::on_tap(const QPoint& down, const QPoint& up) {
    on_touch_cancel();
    const QModelIndex i = indexAt(down);
    if (!i.isValid() || order_delegate_->buttons_disabled() || !handler) return;
    const QRect row = visualRect(i);
    const SongOrderRowDelegate::Part part = order_delegate_->part_at(row, down);
    if (part == SongOrderRowDelegate::Part::none || order_delegate_->part_at(row, up) != part) return;
    const int position = data().at(i.row()).at("position").get<int>();
    if (part == SongOrderRowDelegate::Part::swap) handler->swap_songs_order(position);
    else handler->remove_song(position);
}

// --- SongsSelectorBox ---

SongsSelectorBox::SongsSelectorBox(std::vector<Json> elements, SongsChooserOwner* owner, QWidget* parent)
    : PromptBox(parent),
      ok_text_(Trans::_("Add")),
      cancel_text_(Trans::_("Cancel")),
      elements_(std::move(elements)),
      owner_(owner) {
    setObjectName(QStringLiteral("songs_selector_box"));
    set_dim_color(QColor(0, 0, 0, 0));
    set_panel_size(1.0, 1.0);
    list_ = new RVSelectableList(panel());
    list_->setObjectName(QStringLiteral("song_selector_box_list"));
    column()->addWidget(list_, 1);
    QHBoxLayout* row = add_button_row();
    cancel_button_ = add_answer(new ButtonRed(cancel_text_), {}, Acts::on_press, row);
    cancel_button_->setObjectName(QStringLiteral("song_selector_box_cancel"));
    ok_button_ = add_answer(new ButtonGreen(ok_text_), [this] { get_all_selected(); }, Acts::on_press, row);
    ok_button_->setObjectName(QStringLiteral("song_selector_box_ok"));
    _populate();
}

void SongsSelectorBox::_populate() { list_->set_data(elements_); }

void SongsSelectorBox::get_all_selected() {
    std::vector<qint64> ids;
    for (const Json& id : list_->get_selected()) ids.push_back(id.get<qint64>());
    if (owner_) owner_->add_more_songs_to_list(ids);
}

void SongsSelectorBox::ok() { answer([this] { get_all_selected(); }); }

void SongsSelectorBox::cancel() { answer(); }

}  // namespace rvx
