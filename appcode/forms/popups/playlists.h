#pragma once
// The playlist editor, its song-order list and its song chooser.
#include <QPointer>
#include <QString>
#include <QStyledItemDelegate>
#include <optional>
#include <vector>

#include "appcode/forms/popups/record_editor.h"
#include "appcode/forms/popups/swap_pick.h"
#include "appcode/forms/rows.h"
#include "appcode/queries/playlist.h"
#include "appcode/queries/song.h"
#include "appcode/utils/json.h"
#include "appcode/widgets/lists.h"
#include "appcode/widgets/prompt_box.h"

class QVBoxLayout;

namespace rvx {

class ButtonGreen;
class ButtonRed;
class FormTextInput;
class SymbolButton;

// What the song-order list asks of its owner (the playlist editor).
class SongOrderHandler {
public:
    virtual ~SongOrderHandler() = default;
    // While false the rows' swap and remove buttons are disabled.
    virtual bool edit_mode() const = 0;
    // A row's swap button was released; position is the row's place in the list (0-based).
    virtual void swap_songs_order(int position) = 0;
    // A row's remove button was released.
    virtual void remove_song(int position) = 0;
};

// Paints a song-order row: the swap button, the name over the details, the remove button, and the
// tint of the row picked for a swap.
class SongOrderRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Part { none, swap, remove };

    SongOrderRowDelegate(int row_height, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    QRect swap_rect(const QRect& row) const;
    QRect remove_rect(const QRect& row) const;
    Part part_at(const QRect& row, const QPoint& pos) const;

    void set_buttons_disabled(bool disabled) { buttons_disabled_ = disabled; }
    bool buttons_disabled() const { return buttons_disabled_; }
    void set_pressed(int row, Part part) {
        pressed_row_ = row;
        pressed_part_ = part;
    }

private:
    int row_height_;
    bool buttons_disabled_ = true;
    int pressed_row_ = -1;
    Part pressed_part_ = Part::none;
};

// The songs of the playlist being edited, one 48 dp row per song in play order. Its entries are
// {idx, name, position, details, selected}; the owner rebuilds them whole after every change
// (populate_table) and reads the order back (get_current_song_order). The rows' buttons answer a tap
// only while they are enabled, which the owner's edit_mode decides.
class RVSongOrderList : public RecycleList {
    Q_OBJECT
public:
    explicit RVSongOrderList(QWidget* parent = nullptr);

    SongOrderHandler* handler = nullptr;

    // One entry per element (needs id, name, details), positions from 0; throws std::out_of_range
    // naming a missing key and keeps the rows. Then no row is picked and the buttons follow the
    // owner's edit mode.
    void populate_table(const std::vector<Json>& elements);
    // The idx of every entry in order, repeats included.
    std::vector<qint64> get_current_song_order() const;
    // Disables (true) or enables (false) every row's buttons until the next refresh.
    void toggle_buttons_state(bool status);
    bool buttons_disabled() const { return order_delegate_->buttons_disabled(); }
    // Clears the pick tint of every row.
    void unselect_all_buttons();
    // Tints the row (the row picked for a swap) or clears it.
    void set_row_selected(int position, bool selected);
    bool row_selected(int position) const;
    // Imposes the owner's edit mode on the buttons again and repaints; runs on every refresh of the
    // rows in sight (new data, scrolling, a layout change), so the owner's edit_mode wins over any
    // earlier toggle_buttons_state.
    void refresh_views();

    // Where row's buttons are (viewport coordinates), for tests.
    QRect swap_button_rect(int row) const;
    QRect remove_button_rect(int row) const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void on_touch_down(const QPoint& pos) override;
    void on_tap(const QPoint& down, const QPoint& up) override;
    void on_touch_cancel() override;

private:
    SongOrderRowDelegate* order_delegate_;
};

// What the song chooser hands its result to (the playlist editor).
class SongsChooserOwner {
public:
    virtual ~SongsChooserOwner() = default;
    // The chosen song ids, in the order in which they were selected.
    virtual void add_more_songs_to_list(const std::vector<qint64>& song_ids) = 0;
};

// The song chooser over the playlist editor: a multi-select list of the candidate songs and Cancel
// and Add buttons acting on press. Add hands the selected ids to the owner, in the order of
// selection; either button then fades the chooser out and it removes itself. It answers once: a
// second press during the fade does nothing.
class SongsSelectorBox : public PromptBox {
    Q_OBJECT
public:
    SongsSelectorBox(std::vector<Json> elements, SongsChooserOwner* owner, QWidget* parent);

    const std::vector<Json>& elements() const { return elements_; }
    QString ok_text() const { return ok_button_->text(); }
    QString cancel_text() const { return cancel_button_->text(); }
    RVSelectableList* song_selector_box_list() const { return list_; }
    Button* ok_button() const { return ok_button_; }
    Button* cancel_button() const { return cancel_button_; }

    void get_all_selected();
    void ok();
    void cancel();

private:
    void _populate();
    std::vector<Json> elements_;
    SongsChooserOwner* owner_;
    RVSelectableList* list_;
    Button* ok_button_;
    Button* cancel_button_;
};

// The full-window popup in which a playlist is created, named, filled with songs, ordered and
// deleted. Its songs are shown by the song-order list; the add button opens the song chooser over
// it; in edit mode the rows' swap and remove buttons act.
class PopupPlaylistForm : public RecordEditor, public SongOrderHandler, public SongsChooserOwner {
    Q_OBJECT
public:
    static const RecordKind kind;

    // data: the stored playlist's field map (id included), empty for a new playlist; title_id: the
    // message id of the title.
    PopupPlaylistForm(QWidget* w_root, const Json& data, const QString& title_id);

    static inline const PlaylistQueries playlist_queries{};
    static inline const SongQueries song_queries{};

    // Shows the editor as RecordEditor does, then the stored song order.
    void open() override;
    void assign_all_inputs();
    void _load_songs_to_list();

    const std::vector<Json>& song_list() const { return song_list_; }
    // A change of the song list: shown again, a pending swap ends, the edit toggle follows.
    void set_song_list(std::vector<Json> songs);
    bool edit_mode() const override { return edit_mode_; }
    void set_edit_mode(bool on);
    void _toggle_edit_mode();
    std::optional<int> element_to_swap() const { return swap_.element_to_swap(); }

    void open_add_song_popup();
    void add_more_songs_to_list(const std::vector<qint64>& song_ids) override;
    void swap_songs_order(int position) override;
    void remove_song(int position) override;
    std::vector<qint64> get_song_order_for_save() const;

    FormTextInput* name_input() const { return name_input_; }
    RVSongOrderList* rv() const { return rv_; }
    SymbolButton* add_song_button() const { return add_song_button_; }
    SymbolButton* toggle_edit_button() const { return toggle_edit_button_; }
    ActionWithDeleteRow* action_row() const { return action_row_; }

protected:
    void draw_form() override;
    void add_values(Json& values) const override;

private:
    void on_song_list();
    void on_edit_mode();

    std::vector<Json> song_list_;
    bool edit_mode_ = false;
    SwapPick swap_;
    FormTextInput* name_input_ = nullptr;
    RVSongOrderList* rv_ = nullptr;
    SymbolButton* add_song_button_ = nullptr;
    SymbolButton* toggle_edit_button_ = nullptr;
    QVBoxLayout* left_ = nullptr;  // popup_playlist_form_left
    ActionWithDeleteRow* action_row_ = nullptr;
};

}  // namespace rvx
