/*
 * Builds the playlist editor: a name field, two tool buttons and a song list whose rows can be
 * swapped or removed, plus a chooser that appends songs. The form keeps the songs in song_list_;
 * every change goes through set_song_list, which refills the list widget with rows numbered by
 * position. A tap on a row button comes back to the form as such a position, and saving reads the
 * song ids off the rows. The row buttons work only in edit mode, and the stored songs are loaded
 * by open(), not by the constructor.
 */
#include "appcode/forms/popups/playlists.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "appcode/const.h"
#include "appcode/forms/inputs.h"
#include "appcode/utils/metrics.h"
#include "appcode/utils/misc.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/markup.h"
#include "appcode/widgets/small_widgets.h"
#include "kivy_translate/kvtranslate.h"

namespace rvx {

namespace {

QFont pixel_font(double px) {
    QFont f;
    // Qt refuses a pixel size below 1, which a small size could truncate to.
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
    // The hint, font, pen and brush set from here on are not put back; the save and restore in
    // paint() around both buttons does that.
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(face);
    // The half-pixel inset keeps the antialiased edge inside r.
    p->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p->setFont(icon_font(dp(16)));
    p->setPen(ink);
    p->drawText(r, Qt::AlignCenter, glyph);
}

}  // namespace

// --- SongOrderRowDelegate ---

SongOrderRowDelegate::SongOrderRowDelegate(int row_height, QObject* parent)
    : QStyledItemDelegate(parent), row_height_(row_height) {}

// The height is fixed whatever the row holds, so long texts are elided in paint() and never
// wrapped.
QSize SongOrderRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), row_height_);
}

// Painting and hit testing both take the button's place from here and from remove_rect, so what is
// drawn is also what reacts.
QRect SongOrderRowDelegate::swap_rect(const QRect& row) const {
    const int side = static_cast<int>(dp(32));
    return QRect(row.left() + 8, row.center().y() - side / 2, side, side);
}

QRect SongOrderRowDelegate::remove_rect(const QRect& row) const {
    const int side = static_cast<int>(dp(32));
    // QRect::right() is the last pixel inside the row, hence the + 1. In a row from 0 to 399 with
    // a side of 32 the button starts at 360 and ends at 391, leaving 8 pixels free, as on the
    // left.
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
    // A one-pixel pen draws one pixel beyond the rectangle's width and height; the adjustment
    // keeps the border inside the row.
    p->drawRect(r.adjusted(0, 0, -1, -1));
    // The tint is half transparent and drawn before the texts and buttons, so it colours only what
    // lies behind them.
    if (index.data(RecordListModel::SelectedRole).toBool()) p->fillRect(r, QColor::fromRgbF(0.2, 0.2, 1, 0.5));

    const QRect swap = swap_rect(r), remove = remove_rect(r);
    const int spacing = static_cast<int>(dp(6));
    // The space between the buttons less one spacing on each side. With the row and button above
    // and a spacing of 6, the left button ends at 39 and the right one starts at 360, so the cell
    // starts at 46 and is 360 - 6 - 39 - 1 - 6 = 308 wide.
    const QRect cell(swap.right() + 1 + spacing, r.top() + 8, remove.left() - spacing - swap.right() - 1 - spacing,
                     r.height() - 8 - 6);
    const QRect top(cell.left(), cell.top(), cell.width(), cell.height() / 2);
    // Takes what the halving left over: a cell 35 high splits into 17 and 18.
    const QRect bottom(cell.left(), top.bottom() + 1, cell.width(), cell.height() - top.height());
    p->setFont(pixel_font(dp(16)));
    p->setPen(Qt::white);
    const QString name = index.data(RecordListModel::NameRole).toString();
    // fontMetrics() measures with the painter's current font, so the font has to be set before the
    // text is elided.
    p->drawText(top, Qt::AlignLeft | Qt::AlignVCenter, p->fontMetrics().elidedText(name, Qt::ElideRight, top.width()));
    p->setFont(pixel_font(dp(12)));
    p->setPen(QColor::fromRgbF(1, 1, 1, 0.5));
    const QString details = index.data(RecordListModel::DetailsRole).toString();
    p->drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(details, Qt::ElideRight, bottom.width()));

    // A pressed row of -1 matches no row, which is how a press is cleared.
    const bool pressed_row = index.row() == pressed_row_ && !buttons_disabled_;
    paint_row_button(p, swap, Icon::swap_position, pressed_row && pressed_part_ == Part::swap, buttons_disabled_);
    paint_row_button(p, remove, Icon::trash, pressed_row && pressed_part_ == Part::remove, buttons_disabled_);
    p->restore();
}

// --- RVSongOrderList ---

RVSongOrderList::RVSongOrderList(QWidget* parent) : RecycleList(RecordRowDelegate::Kind::Simple, 48, parent) {
    setObjectName(QStringLiteral("rv_playlist_song_list"));
    // The list is the delegate's parent and so deletes it; setItemDelegate does not take
    // ownership.
    order_delegate_ = new SongOrderRowDelegate(row_height_, this);
    setItemDelegate(order_delegate_);
    // Every refresh of the rows in sight: new data, scrolling, a layout change (resizeEvent).
    connect(model_, &QAbstractItemModel::modelReset, this, &RVSongOrderList::refresh_views);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &RVSongOrderList::refresh_views);
}

void RVSongOrderList::resizeEvent(QResizeEvent* e) {
    RecycleList::resizeEvent(e);
    refresh_views();
}

// All rows are built before set_data, so an element with a missing key throws while the list still
// shows its old rows.
void RVSongOrderList::populate_table(const std::vector<Json>& elements) {
    std::vector<Json> rows;
    rows.reserve(elements.size());
    int position = 0;
    for (const Json& element : elements) {
        Json row = Json::object();
        for (const char* key : {"id", "name", "details"})
            if (!element.is_object() || !element.contains(key)) throw std::out_of_range(std::string("'") + key + "'");
        // The song's id, which repeats when a song is in the playlist twice; `position` is what
        // tells such rows apart.
        row["idx"] = element.at("id");
        row["name"] = element.at("name");
        row["position"] = position++;
        row["details"] = element.at("details");
        row["selected"] = false;
        rows.push_back(std::move(row));
    }
    set_data(std::move(rows));
    // Selection goes by position, and after a refill the same position may hold another song.
    unselect_all_buttons();
}

// The ids follow the rows with repeats kept: rows of songs 7, 3 and 7 give 7, 3, 7.
std::vector<qint64> RVSongOrderList::get_current_song_order() const {
    std::vector<qint64> order;
    order.reserve(data().size());
    for (const Json& row : data()) order.push_back(row.at("idx").get<qint64>());
    return order;
}

// Sets the state rather than flipping it, and true means disabled.
void RVSongOrderList::toggle_buttons_state(bool status) {
    order_delegate_->set_buttons_disabled(status);
    // A press still held is forgotten, so no button lights up as pressed when they are enabled
    // again.
    if (status) order_delegate_->set_pressed(-1, SongOrderRowDelegate::Part::none);
    viewport()->update();
}

void RVSongOrderList::unselect_all_buttons() { model_->clear_selected(); }

void RVSongOrderList::set_row_selected(int position, bool selected) { model_->set_selected(position, selected); }

bool RVSongOrderList::row_selected(int position) const { return model_->selected(position); }

void RVSongOrderList::refresh_views() {
    // The edit mode is asked for anew on every refresh. Without a handler, as during construction,
    // the buttons are off.
    toggle_buttons_state(!(handler && handler->edit_mode()));
}

QRect RVSongOrderList::swap_button_rect(int row) const { return order_delegate_->swap_rect(row_rect(row)); }
QRect RVSongOrderList::remove_button_rect(int row) const { return order_delegate_->remove_rect(row_rect(row)); }

// Only lights the button under the finger; the action waits for on_tap. A touch between the
// buttons stores Part::none, which lights nothing.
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
    // Comes first so that the pressed look also goes when one of the returns below ends the tap.
    on_touch_cancel();
    const QModelIndex i = indexAt(down);
    if (!i.isValid() || order_delegate_->buttons_disabled() || !handler) return;
    const QRect row = visualRect(i);
    const SongOrderRowDelegate::Part part = order_delegate_->part_at(row, down);
    // Both ends of the tap must lie on the same button of the row touched first. A finger put down
    // on one row's remove button and lifted on the next row's does nothing, since `up` is tested
    // against the first row.
    if (part == SongOrderRowDelegate::Part::none || order_delegate_->part_at(row, up) != part) return;
    // Copied out before the handler is called, because the handler may refill the list and replace
    // this row.
    const int position = data().at(i.row()).at("position").get<int>();
    if (part == SongOrderRowDelegate::Part::swap) handler->swap_songs_order(position);
    else handler->remove_song(position);
}

// --- SongsSelectorBox ---

SongsSelectorBox::SongsSelectorBox(std::vector<Json> elements, SongsChooserOwner* owner, QWidget* parent)
    : PromptBox(parent),
      elements_(std::move(elements)),
      owner_(owner) {
    setObjectName(QStringLiteral("songs_selector_box"));
    set_dim_color(QColor(0, 0, 0, 0));
    set_panel_size(1.0, 1.0);
    list_ = new RVSelectableList(panel());
    list_->setObjectName(QStringLiteral("song_selector_box_list"));
    column()->addWidget(list_, 1);
    QHBoxLayout* row = add_button_row();
    // The empty callback means that Cancel hands nothing to the owner.
    cancel_button_ = add_answer(new ButtonRed, {}, Acts::on_press, row);
    cancel_button_->bind_text(N_("Cancel"), TextLookup::catalogue);
    cancel_button_->setObjectName(QStringLiteral("song_selector_box_cancel"));
    ok_button_ = add_answer(new ButtonGreen, [this] { get_all_selected(); }, Acts::on_press, row);
    ok_button_->bind_text(N_("Add"), TextLookup::catalogue);
    ok_button_->setObjectName(QStringLiteral("song_selector_box_ok"));
    _populate();
}

void SongsSelectorBox::_populate() { list_->set_data(elements_); }

// The owner is called even when nothing is selected, then with an empty list; without an owner the
// selection is dropped.
void SongsSelectorBox::get_all_selected() {
    std::vector<qint64> ids;
    for (const Json& id : list_->get_selected()) ids.push_back(id.get<qint64>());
    if (owner_) owner_->add_more_songs_to_list(ids);
}

// Gives code the same result as the Add button.
void SongsSelectorBox::ok() { answer([this] { get_all_selected(); }); }

void SongsSelectorBox::cancel() { answer(); }

// --- PopupPlaylistForm ---

constexpr RecordKind PopupPlaylistForm::kind{
    .name = "playlist",
    .cannot_save = N_("Cannot add playlist"),
    .cannot_delete = N_("Cannot delete playlist"),
    .gone = N_("The playlist no longer exists"),
    .id_named = [](const QString& name) {
        const std::optional<Playlist> found = playlist_queries.get_playlist_by_name(name);
        return found ? found->id : std::nullopt;
    },
    .create = [](const Json& values) { return playlist_queries.create_playlist(values).id; },
    .update = [](std::optional<qint64> target, const Json& values) {
        // An update that returns no playlist is passed on as an empty id, so the caller can tell
        // it from a stored one.
        const std::optional<Playlist> playlist = playlist_queries.update_playlist(target, values);
        return playlist ? playlist->id : std::nullopt;
    },
    .refusal = nullptr,
    .remove = [](std::optional<qint64> id) { playlist_queries.remove_playlist_by_id(id); },
};

// Lays out the widgets only: the delete row and the input table are added by draw_form(), the
// songs by open().
PopupPlaylistForm::PopupPlaylistForm(QWidget* w_root, const Json& data, const QString& title_id)
    : RecordEditor(w_root, data, title_id, kind, 36) {
    setObjectName(QStringLiteral("popup_playlist_form"));
    QVBoxLayout* outer = column();

    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("popup_playlist_form_layout"));
    auto* columns = new QHBoxLayout(body);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(static_cast<int>(dp(6)));
    outer->addWidget(body, 1);

    auto* left = new QWidget(body);
    left->setObjectName(QStringLiteral("popup_playlist_form_left"));
    left_ = new QVBoxLayout(left);
    left_->setContentsMargins(0, 0, 0, 0);
    left_->setSpacing(0);
    // As tall as its caption (36 dp at least) over the 36 dp input: in the column's 64 dp the
    // input was squeezed and its text cut at the bottom.
    auto* field = new QWidget(left);
    field->setFixedHeight(static_cast<int>(dp(72)));
    auto* field_column = new QVBoxLayout(field);
    field_column->setContentsMargins(0, 0, 0, 0);
    field_column->setSpacing(0);
    auto* name_label = new FormLabel(QString(), field);
    name_label->bind_text(QStringLiteral("name"));
    // This only colours the caption; an empty name is reported because of `required` in
    // assign_all_inputs().
    name_label->set_required(true);
    field_column->addWidget(name_label);
    name_input_ = new FormTextInput(QStringLiteral("name"), field);
    name_input_->setObjectName(QStringLiteral("form_input__playlists__name"));
    field_column->addWidget(name_input_);
    left_->addWidget(field);

    auto* tools = new QWidget(left);
    tools->setFixedHeight(static_cast<int>(dp(64)));
    auto* tools_row = new QHBoxLayout(tools);
    tools_row->setContentsMargins(0, 0, 0, 0);
    const int side = static_cast<int>(dp(48));
    add_song_button_ = new SymbolButton(Icon::add, tools);
    add_song_button_->setObjectName(QStringLiteral("button_add_song"));
    add_song_button_->setFixedSize(side, side);
    add_song_button_->set_text_style({.font_size = dp(30), .font_name = ICON_FONT});
    add_song_button_->bind_release([this] { open_add_song_popup(); });
    toggle_edit_button_ = new SymbolButton(Icon::edit_mode, tools);
    toggle_edit_button_->setObjectName(QStringLiteral("button_toggle_edit_mode"));
    toggle_edit_button_->setFixedSize(side, side);
    toggle_edit_button_->set_text_style({.color = Qt::white, .font_size = dp(30), .font_name = ICON_FONT});
    toggle_edit_button_->bind_release([this] { _toggle_edit_mode(); });
    tools_row->addWidget(add_song_button_);
    tools_row->addWidget(new Spacer(tools), 1);
    tools_row->addWidget(toggle_edit_button_);
    left_->addWidget(tools);
    // Keeps the column's content at the top. It must stay the last item, since draw_form() counts
    // back from the end.
    left_->addStretch(1);
    columns->addWidget(left, 1);

    auto* backdrop = new QWidget(body);
    // A plain child widget does not paint its palette's window colour without this.
    backdrop->setAutoFillBackground(true);
    QPalette pal = backdrop->palette();
    pal.setColor(QPalette::Window, QColor::fromRgbF(0, 0, 0, 0.5));
    backdrop->setPalette(pal);
    auto* backdrop_column = new QVBoxLayout(backdrop);
    backdrop_column->setContentsMargins(0, 0, 0, 0);
    rv_ = new RVSongOrderList(backdrop);
    // The list calls back through this plain pointer. It is a descendant of the form, so Qt
    // deletes it along with the form.
    rv_->handler = this;
    backdrop_column->addWidget(rv_);
    columns->addWidget(backdrop, 1);
}

void PopupPlaylistForm::open() {
    RecordEditor::open();
    // Until this has run the list has no rows, and get_song_order_for_save() would give an empty
    // order.
    _load_songs_to_list();
}

void PopupPlaylistForm::draw_form() {
    action_row_ = new ActionWithDeleteRow(this);
    action_row_->setObjectName(QStringLiteral("action_row"));
    // Inserts just before the closing stretch: with the name field, the tools and the stretch in
    // the column, count() is 3 and the row goes in at index 2.
    left_->insertWidget(left_->count() - 1, action_row_);
    assign_all_inputs();
}

void PopupPlaylistForm::assign_all_inputs() {
    // Only the name is a table field; the song order has no input and joins the values in
    // add_values().
    inputs = {{"name", {.type = FieldKind::text, .input = name_input_, .required = true}}};
}

void PopupPlaylistForm::_load_songs_to_list() {
    std::vector<qint64> order;
    for (const int id : MetronomeConst::get_initial_song_order()) order.push_back(id);
    // A new playlist has no song_order, and then nothing is added here. Entries that are not whole
    // numbers are skipped.
    if (const auto it = data.find("song_order"); it != data.end() && it->is_array())
        for (const Json& id : *it)
            if (id.is_number_integer()) order.push_back(id.get<qint64>());
    // Each entry of the stored order, repeats included: what is stored is what is shown and saved.
    set_song_list(song_queries.get_songs_of_order(order));
}

// Changes to the songs have to come through here: assigning song_list_ alone would leave the rows,
// and so the saved order, as they were.
void PopupPlaylistForm::set_song_list(std::vector<Json> songs) {
    song_list_ = std::move(songs);
    on_song_list();
}

void PopupPlaylistForm::on_song_list() {
    // A picked position belongs to the old order and could mean another song in the new one.
    swap_.end();
    rv_->populate_table(song_list_);
    // With no songs there is nothing to edit. The mode itself is left alone, so if it was on, rows
    // added later show working buttons at once.
    toggle_edit_button_->setEnabled(!song_list_.empty());
}

void PopupPlaylistForm::set_edit_mode(bool on) {
    if (on == edit_mode_) return;
    edit_mode_ = on;
    on_edit_mode();
}

// Negated because the list's argument means disabled.
void PopupPlaylistForm::on_edit_mode() { rv_->toggle_buttons_state(!edit_mode_); }

void PopupPlaylistForm::_toggle_edit_mode() {
    set_edit_mode(!edit_mode_);
    // Starts from the present style so that only the colour changes and the icon font and size
    // stay.
    TextStyle style = toggle_edit_button_->text_style();
    style.color = edit_mode_ ? QColor::fromRgbF(1, 0, 0, 1) : QColor::fromRgbF(1, 1, 1, 1);
    toggle_edit_button_->set_text_style(style);
}

void PopupPlaylistForm::open_add_song_popup() {
    // The form is both the owner that receives the ids and the Qt parent, so the chooser does not
    // outlive the pointer it calls. Songs already in the playlist are not filtered out; choosing
    // one adds a further entry.
    auto* chooser = new SongsSelectorBox(song_queries.get_all_songs(), this, this);
    chooser->open(this);
}

void PopupPlaylistForm::add_more_songs_to_list(const std::vector<qint64>& song_ids) {
    // Works on a copy, so song_list_ is untouched if the query throws.
    std::vector<Json> songs = song_list_;
    for (Json& row : song_queries.get_songs_of_order(song_ids)) songs.push_back(std::move(row));
    set_song_list(std::move(songs));
}

// The pick state lives in swap_, and the rows only show it: a picked or unpicked step changes one
// row's mark, and only a swapped step changes the order.
void PopupPlaylistForm::swap_songs_order(int position) {
    const SwapPick::Step step = swap_.tap(position);
    switch (step.kind) {
    case SwapPick::Step::Kind::picked:
        rv_->set_row_selected(position, true);
        break;
    case SwapPick::Step::Kind::unpicked:
        rv_->set_row_selected(position, false);
        break;
    case SwapPick::Step::Kind::swapped: {
        std::vector<Json> songs = song_list_;
        swap_list_elements(songs, static_cast<size_t>(step.first), static_cast<size_t>(step.second));
        // Refilling renumbers the rows: after swapping positions 0 and 2, the song now on top
        // reports position 0 at its next tap.
        set_song_list(std::move(songs));
        rv_->unselect_all_buttons();
        break;
    }
    }
}

void PopupPlaylistForm::remove_song(int position) {
    // Erasing at or past the end would be undefined behaviour.
    if (position < 0 || position >= static_cast<int>(song_list_.size())) return;
    std::vector<Json> songs = song_list_;
    // Goes by position, not id, so of a song listed twice only the tapped entry leaves. Later rows
    // move up: with position 1 gone, the former 2 becomes 1.
    songs.erase(songs.begin() + position);
    set_song_list(std::move(songs));
}

// Read from the rows, which match song_list_ because set_song_list refills them on every change.
std::vector<qint64> PopupPlaylistForm::get_song_order_for_save() const { return rv_->get_current_song_order(); }

void PopupPlaylistForm::add_values(Json& values) const { values["song_order"] = get_song_order_for_save(); }

}  // namespace rvx
