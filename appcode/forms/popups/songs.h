#pragma once
// The song editor and its quick-edit variant for the concert tab.
#include <QPointer>
#include <QString>
#include <optional>
#include <vector>

#include "appcode/forms/popups/record_editor.h"
#include "appcode/queries/playlist.h"
#include "appcode/queries/song.h"
#include "appcode/utils/json.h"
#include "appcode/utils/tab_protocol.h"
#include "appcode/widgets/beat_dot_row.h"

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace rvx {

class ActionRow;
class FormCheckboxInput;
class FormDropDownTrigger;
class FormNumberInput;
class FormTextInput;

// The full-window popup in which a song is created, edited or deleted: name, cover flag, normal
// and concert tempo, count-to, division, and the click pattern on a row of beat dots (a tap steps a
// dot's strength). A song still in a playlist is not deleted: the error box names the playlists.
class PopupSongForm : public RecordEditor, public ClicksParamsHandler {
    Q_OBJECT
public:
    static const RecordKind kind;

    // data: the edited song's field map (id included), empty for a new song; title_id: the message
    // id of the title.
    PopupSongForm(QWidget* w_root, const Json& data, const QString& title_id);

    static inline const SongQueries song_queries{};
    static inline const PlaylistQueries playlist_queries{};

    void assign_all_inputs();
    void count_to_changed_callback();
    void _draw_flashing_points();
    void on_clicks_params();

    // ClicksParamsHandler: the pattern edited on the dots.
    std::vector<int> clicks_params() const override { return clicks_params_; }
    void set_clicks_params_item(int index, int strength) override;
    void set_clicks_params(std::vector<int> pattern);

    FormTextInput* name_input() const { return name_input_; }
    FormCheckboxInput* cover_input() const { return cover_input_; }
    FormNumberInput* tempo_normal_input() const { return tempo_normal_input_; }
    FormNumberInput* tempo_concert_input() const { return tempo_concert_input_; }
    FormDropDownTrigger* count_to_selector() const { return count_to_selector_; }
    FormDropDownTrigger* division_selector() const { return division_selector_; }
    ActionRow* action_row() const { return action_row_; }
    BeatDotRow* flashing_points() const { return flashing_points_; }

protected:
    void draw_form() override;
    // The row of action buttons: Close, delete and Save here.
    virtual ActionRow* make_action_row();
    void add_values(Json& values) const override;

private:
    void build_layout();

    std::vector<int> clicks_params_;
    QVBoxLayout* form_layout_ = nullptr;  // popup_song_form_layout
    FormTextInput* name_input_ = nullptr;
    FormCheckboxInput* cover_input_ = nullptr;
    FormNumberInput* tempo_normal_input_ = nullptr;
    FormNumberInput* tempo_concert_input_ = nullptr;
    QVBoxLayout* count_to_parent_ = nullptr;
    QVBoxLayout* division_parent_ = nullptr;
    FormDropDownTrigger* count_to_selector_ = nullptr;
    FormDropDownTrigger* division_selector_ = nullptr;
    BeatDotRow* flashing_points_ = nullptr;  // layout_edit_song_flashing_points
    ActionRow* action_row_ = nullptr;
};

// The song editor of the concert tab: Close and Save only (the opener takes the saved values
// into the song on show; it reloads no list).
class PopupSongQuickEditForm : public PopupSongForm {
    Q_OBJECT
public:
    PopupSongQuickEditForm(QWidget* w_root, const Json& data, const QString& title_id);

    // Opens the quick edit of the stored song song_id over w_root's window, titled "adjust". A song
    // that is no longer stored opens nothing: the application's error box says so.
    static PopupSongQuickEditForm* open_for(QWidget* w_root, qint64 song_id);

protected:
    ActionRow* make_action_row() override;
};

}  // namespace rvx
