/*
 * Lets the user choose what the concert tab plays next, from a row of built-in playlists or a list
 * of stored ones. The constructor lays out the button row, the list and the answer bar, records
 * them in ids_ and only then calls _populate, which fills them through ids_. Both kinds of choice
 * end in a call on w_root_: a top button passes the song ids held in its own row, while Load
 * passes a stored playlist looked up by id. The tab is held by QPointer, so a choice made after it
 * is gone loads nothing.
 */
#include "appcode/views/concert/playlist_picker.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "appcode/models.h"
#include "appcode/utils/metrics.h"
#include "appcode/utils/misc.h"
#include "appcode/views/concert/concert_tab.h"
#include "appcode/widgets/lists.h"
#include "kivy_translate/kvtranslate.h"

namespace rvx {

namespace {
const QColor kFace = QColor::fromRgbF(0.2, 0.2, 0.2, 1);
const QColor kOutline = QColor::fromRgbF(0.8, 0.8, 0.8, 1);

// Gives an empty text when the row has no "name" or one that is not a string, so such a row makes
// a blank button instead of throwing.
QString name_of(const Json& row) {
    const auto it = row.find("name");
    return it != row.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}
}  // namespace

// --- TopPlaylistButton ---

TopPlaylistButton::TopPlaylistButton(Json w_data, ConcertTabbedPanelItem* w_root, PlaylistSelectorBox* root,
                                     QWidget* parent)
    : Button(parent), w_data_(std::move(w_data)), w_root_(w_root), root_(root) {
    setObjectName(QStringLiteral("top_playlist_button"));
    setFocusPolicy(Qt::NoFocus);
    // The grey face of the toolkit's button, lightened over the dark fill drawn beneath it.
    set_background_color(QColor::fromRgbF(1, 1, 1, 0.4));
    // Reads w_data_, not the parameter, which was moved from in the initialiser list.
    bind_text(name_of(w_data_), TextLookup::catalogue);
}

// A release does not come through here: _create_top_playlists registers load() itself as the
// button's answer. Without a picker nothing is loaded.
void TopPlaylistButton::select() {
    if (root_) root_->answer([this] { load(); });
}

void TopPlaylistButton::load() {
    if (!w_root_) return;
    // Keeps the order of song_order and skips entries that are not integers: [3, "x", 7] gives 3,
    // 7. A missing or non-array song_order still reaches the tab, as an empty list.
    std::vector<qint64> ids;
    const auto order = w_data_.find("song_order");
    if (order != w_data_.end() && order->is_array())
        for (const Json& id : *order)
            if (id.is_number_integer()) ids.push_back(id.get<qint64>());
    w_root_->load_dynamic_playlist(ids, name_of(w_data_) == QLatin1String("favorites"));
}

void TopPlaylistButton::paintEvent(QPaintEvent* e) {
    {
        // The inner block ends this painter before the base class paints: Qt allows one active
        // painter per widget at a time.
        QPainter p(this);
        p.fillRect(rect(), kFace);
        p.setPen(QPen(kOutline, 1));
        // A 1 px outline is drawn one pixel past the rectangle's width and height. Taking 1 off
        // keeps it inside: on a 100 px wide button the right edge lands on column 99.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    Button::paintEvent(e);
}

// --- PlaylistSelectorBox ---

PlaylistSelectorBox::PlaylistSelectorBox(std::vector<Json> top_elements, std::vector<Json> elements,
                                         ConcertTabbedPanelItem* w_root, QWidget* parent)
    : PromptBox(parent),
      w_root_(w_root),
      top_elements_(std::move(top_elements)),
      elements_(std::move(elements)) {
    setObjectName(QStringLiteral("playlist_selector_box"));
    set_panel_size(1, 1);
    column()->setSpacing(static_cast<int>(dp(12)));

    auto* top = new QWidget(panel());
    top->setObjectName(QStringLiteral("playlist_top_selector_box"));
    auto* cells = new QHBoxLayout(top);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(static_cast<int>(dp(10)));
    top->setFixedHeight(static_cast<int>(dp(24)));
    ids_.playlist_top_selector_box = top;
    column()->addWidget(top);

    auto* list = new RVRadioList(panel());
    list->setObjectName(QStringLiteral("playlist_selector_box_list"));
    ids_.playlist_selector_box_list = list;
    column()->addWidget(list, 1);

    QHBoxLayout* bar = add_button_row();
    // The empty action makes Cancel answer the box without loading anything.
    ids_.button_cancel = add_answer(new ButtonRed, {}, Acts::on_release, bar);
    ids_.button_cancel->bind_text(N_("Cancel"), TextLookup::catalogue);
    ids_.button_cancel->setObjectName(QStringLiteral("playlist_selector_box_cancel"));
    ids_.button_ok = add_answer(new ButtonGreen, [this] { get_selected(); }, Acts::on_release, bar);
    ids_.button_ok->bind_text(N_("Load"), TextLookup::catalogue);
    ids_.button_ok->setObjectName(QStringLiteral("playlist_selector_box_ok"));
    _populate();
}

void PlaylistSelectorBox::_populate() {
    // A preference that was never set counts as on.
    if (get_preference("show_dynamic_playlists").value_or(true)) {
        ids_.playlist_top_selector_box->setFixedHeight(static_cast<int>(dp(24)));
        ids_.playlist_top_selector_box->show();
        _create_top_playlists();
    } else {
        // Takes no height: only the list and the button bar show.
        ids_.playlist_top_selector_box->setFixedHeight(0);
        ids_.playlist_top_selector_box->hide();
    }
    ids_.playlist_selector_box_list->set_data(elements_);
}

void PlaylistSelectorBox::_create_top_playlists() {
    // One row of four equal cells.
    auto* cells = static_cast<QHBoxLayout*>(ids_.playlist_top_selector_box->layout());
    for (const Json& row : top_elements_) {
        // Rows after the fourth are left out.
        if (top_buttons_.size() == 4) break;
        auto* button = new TopPlaylistButton(row, w_root_.data(), this);
        add_answer(button, [button] { button->load(); }, Acts::on_release, cells);
        // With the width hint ignored, the equal stretch factors alone set the width, so a long
        // name cannot widen its cell.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        button->setFixedHeight(static_cast<int>(dp(24)));
        cells->setStretchFactor(button, 1);
        top_buttons_.push_back(button);
    }
    // Blank cells keep each button at a quarter of the row: with two playlists, empty runs over 2
    // and 3 and adds two.
    for (std::size_t empty = top_buttons_.size(); empty < 4; ++empty) {
        auto* cell = new QWidget(ids_.playlist_top_selector_box);
        cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        cells->addWidget(cell, 1);
    }
}

void PlaylistSelectorBox::get_selected() {
    const std::vector<Json> chosen = ids_.playlist_selector_box_list->get_selected();
    if (chosen.empty() || !w_root_) return;
    // Only the first chosen id counts. One that is not an integer is looked up as nullopt.
    const Json& id = chosen.front();
    w_root_->load_playlist(ConcertTabbedPanelItem::playlist_queries.get_by_id(
        id.is_number_integer() ? std::optional<qint64>(id.get<qint64>()) : std::nullopt));
}

void PlaylistSelectorBox::ok() { answer([this] { get_selected(); }); }

void PlaylistSelectorBox::cancel() { answer(); }

void PlaylistSelectorBox::close(bool no_animation) {
    if (no_animation) remove_box();
    else Overlay::close();
}

void PlaylistSelectorBox::remove_box() { dismiss(); }

}  // namespace rvx
