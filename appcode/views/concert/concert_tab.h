#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "appcode/queries/playlist.h"
#include "appcode/queries/song.h"
#include "appcode/utils/json.h"
#include "appcode/utils/tab_protocol.h"
#include "appcode/views/metre_state.h"
#include "appcode/views/playing_tab.h"

namespace rvx {

class Button;
class FlashingPointLabel;
class MainApp;
class PlaylistSelectorBox;
class RytmoClickerBase;
class FittingLabel;
class SymbolButton;
class SymbolLabelButton;
class SymbolLabelMultiToggleButton;
class SymbolLabelToggleButton;

// The concert tab: one loaded playlist (stored or built-in), stepped song by song with the
// previous and next buttons or the footswitch; the click engine follows the song on show at once,
// also while it plays. The hub shows it between the metronome and the settings tab.
class ConcertTabbedPanelItem : public PlayingTab, public TabClosesPopups, public TabBlinkingDot {
    Q_OBJECT
    Q_PROPERTY(QString tempo_mode READ tempo_mode NOTIFY tempo_mode_changed)
    Q_PROPERTY(int current_song_index READ current_song_index NOTIFY current_song_index_changed)
    Q_PROPERTY(int current_tempo READ current_tempo NOTIFY current_tempo_changed)
    Q_PROPERTY(int count_to READ count_to NOTIFY count_to_changed)
    Q_PROPERTY(int current_division READ current_division NOTIFY current_division_changed)

public:
    // The tables, shared by every tab object (the query classes keep no state); the playlist
    // picker reads the stored playlists through playlist_queries.
    static inline const PlaylistQueries playlist_queries{};
    static inline const SongQueries song_queries{};

    explicit ConcertTabbedPanelItem(QWidget* parent = nullptr);
    ~ConcertTabbedPanelItem() override;

    // Tab protocol (init and play_pause are PlayingTab's; play_pause does nothing without a song).
    // Closes the open playlist picker at once, without its fade.
    void _close_all_popups() override;
    // The visual clicker blinks the single dot layout_concert_flashing_point.
    BeatDot* blinking_dot() const override;

    // Properties; the metre is the song's (song_settings), as MetreState keeps it.
    QString tempo_mode() const { return tempo_mode_; }
    const std::vector<Json>& playlist() const { return playlist_; }
    const Json& current_song() const { return current_song_; }
    int current_song_index() const { return current_song_index_; }
    int current_tempo() const { return metre_.current_tempo(); }
    int count_to() const { return metre_.count_to(); }
    const std::vector<int>& clicks_params() const { return metre_.clicks_params(); }
    int current_division() const { return metre_.division(); }
    // The loaded list is the built-in "favorites" playlist (no quick edit then).
    bool is_fav_playlist() const { return is_fav_playlist_; }
    // The playlist picker opened last, while it is open.
    PlaylistSelectorBox* open_popup() const;

    // Stepping through the loaded list, without wrap; the click keeps running.
    void button_minus();
    void button_plus();
    void toggle_tempo_mode();
    // Opens the playlist picker over the tab's content.
    void open_playlist_popup();
    // Opens the quick edit (PopupSongQuickEditForm) of the song on show, read afresh from the
    // database; a song that is no longer stored opens nothing and the popup's opener says so.
    void quick_edit_button();
    // The values (no id) saved by the quick edit opened at place: merged into the song the edit
    // was opened for, at every place the loaded list holds it, and shown at once when it is the song
    // on show. Those of an edit opened before another list was loaded change nothing.
    void reload_song(int place, const Json& new_data);

    // Loads a stored playlist record / the song ids of a built-in playlist in their order, a
    // repeated song in each of its places, ids without a stored song left out; the tab ends
    // stopped, on the first song found (or on none).
    void load_playlist(const Playlist& playlist);
    void load_dynamic_playlist(const std::vector<qint64>& song_order, bool is_fav = false);

    struct Ids {
        QWidget* layout_concert_mainlayout = nullptr;
        QWidget* layout_concert_header = nullptr;
        QWidget* layout_concert_body = nullptr;
        QWidget* layout_concert_footer = nullptr;
        FlashingPointLabel* layout_concert_flashing_point = nullptr;
        FittingLabel* label_concert_current_tempo = nullptr;
        FittingLabel* label_concert_current_division = nullptr;
        FittingLabel* label_concert_song_counter = nullptr;
        FittingLabel* label_concert_song_name = nullptr;
        SymbolButton* button_concert_previous = nullptr;
        SymbolButton* button_concert_next = nullptr;
        SymbolLabelToggleButton* button_concert_lock = nullptr;
        SymbolLabelButton* button_concert_load_playlist = nullptr;
        SymbolLabelMultiToggleButton* button_concert_toggle_tempo_type = nullptr;
        SymbolLabelButton* button_concert_quick_edit = nullptr;
        SymbolLabelToggleButton* button_concert_play_pause = nullptr;
    };
    const Ids& ids() const { return ids_; }

signals:
    void tempo_mode_changed(const QString& value);
    void current_song_changed();
    void current_song_index_changed(int value);
    void current_tempo_changed(int value);
    void count_to_changed(int value);
    void clicks_params_changed();
    void current_division_changed(int value);

protected:
    bool can_play() const override { return !current_song_.empty(); }
    void darken_beats() override;

private:
    void build_layout();
    // Replaces the list and shows its first song (or none), refreshing the display and the engine
    // even when that song equals the one on show; then stops the click.
    void load_songs(std::vector<Json> songs, bool is_fav);
    // current_song = song; on_current_song runs on a change, or always when refresh.
    void set_current_song(Json song, bool refresh = false);
    void set_tempo_mode(const QString& value);
    // A tempo that changes alone (the tempo mode, no song) reaches the engine as set_bpm; a song's
    // tempo goes with its pattern and division as one set_song.
    void set_tempo_alone(long long tempo);
    void on_current_song();
    void on_tempo_mode();
    void update_quick_edit_button();

    Ids ids_;

    QString tempo_mode_ = QStringLiteral("normal");
    std::vector<Json> playlist_;
    Json current_song_ = Json::object();
    int current_song_index_ = 0;
    bool is_fav_playlist_ = false;
    QPointer<PlaylistSelectorBox> open_popup_;
    // The song a quick edit was opened for: its place in the list and its id.
    struct EditTarget {
        int index;
        Json id;
    };
    std::optional<EditTarget> edit_target_;
};

}  // namespace rvx
