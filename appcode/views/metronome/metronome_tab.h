#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "appcode/queries/song.h"
#include "appcode/utils/json.h"
#include "appcode/utils/tab_protocol.h"
#include "appcode/views/metre_state.h"
#include "appcode/views/playing_tab.h"
#include "appcode/views/metronome/favorites.h"
#include "appcode/views/metronome/hold_repeat.h"
#include "appcode/views/metronome/label_metronome_tempo.h"
#include "appcode/views/metronome/setting_select.h"
#include "appcode/views/metronome/tap_tempo.h"
#include "appcode/widgets/beat_dot_row.h"
#include "appcode/widgets/buttons.h"

namespace rvx {

class MainApp;
class PopupConfigureTrainingMode;
class RytmoClickerBase;

// The metronome tab: tempo, metre with a strength per beat, subdivision, the click, the screen
// lock, tap tempo, favourites and the footswitch table. The hub shows it as its first tab.
class MetronomeTabbedPanelItem : public PlayingTab,
                                 public TabHoldRepeat,
                                 public TabBeatDotRow,
                                 public ClicksParamsHandler,
                                 public TempoHost {
    Q_OBJECT
    Q_PROPERTY(int current_tempo READ current_tempo NOTIFY current_tempo_changed)
    Q_PROPERTY(int count_to READ count_to NOTIFY count_to_changed)
    Q_PROPERTY(int division READ division WRITE set_division NOTIFY division_changed)
    Q_PROPERTY(QString mode READ mode WRITE set_mode NOTIFY mode_changed)

public:
    static constexpr double hold_button_delay = HoldRepeat::hold_button_delay;
    // The song table, shared by every tab object; the favourites go through it.
    static inline const SongQueries song_queries{};

    explicit MetronomeTabbedPanelItem(QWidget* parent = nullptr);
    ~MetronomeTabbedPanelItem() override;

    // Tab protocol (init and play_pause are PlayingTab's).
    // The visual clicker lights this row's dot of each beat.
    QWidget* beat_dot_row() const override;

    // Properties: the metre as MetreState keeps it (the count follows the pattern's length); a
    // mode other than "tempo", "count_to", "division" throws std::invalid_argument.
    int current_tempo() const override { return metre_.current_tempo(); }
    void set_current_tempo(long long value) override { metre_.set_current_tempo(value); }
    int count_to() const { return metre_.count_to(); }
    int division() const { return metre_.division(); }
    void set_division(int value) { metre_.set_division(value); }
    std::vector<int> clicks_params() const override { return metre_.clicks_params(); }
    // 1 to 12 strengths of 0 to 3, else std::invalid_argument.
    void set_clicks_params(const std::vector<int>& value);
    // A tapped beat dot's new strength; std::out_of_range / std::invalid_argument for a bad one.
    void set_clicks_params_item(int index, int strength) override { metre_.set_clicks_params_item(index, strength); }
    QString mode() const { return mode_; }
    void set_mode(const QString& value) override;
    bool button_hold() const { return hold_.button_hold(); }
    int change_by() const { return change_by_; }
    QString get_division_label() const;

    // The selectors' double-tap memory; the hub's header stores its touch here.
    const QObject* last_touch() const override { return last_touch_; }
    void set_last_touch(const QObject* touch) override { last_touch_ = touch; }

    // Rebuilds the beat dots on the main thread (queued from any thread).
    void draw_flashing_points();

    // Stepping with hold repeat.
    void button_minus();
    void button_plus();
    void stop_hold_button() override;
    void change_by_toggle();
    void less_count();
    void more_count();
    void less_division();
    void more_division();
    void less_tempo();
    void more_tempo();
    bool hold_repeating() const { return hold_.repeating(); }

    // Tap tempo.
    void tap_tempo_button();
    void set_taptempo_precision();
    const TapTempo& tap_tempo() const { return tap_; }

    // Favourites.
    void toggle_favorite();
    bool in_favorite() const { return favorites_.in_favorite(); }
    const std::vector<std::string>& favorite_list() const { return favorites_.favorite_list(); }

    // Training.
    void set_random_click();
    PopupConfigureTrainingMode* training_popup() const;
    std::shared_ptr<Json> training_setup() const { return training_setup_; }
    void set_training_setup(std::shared_ptr<Json> setup) { training_setup_ = std::move(setup); }

    struct Ids {
        BeatDotRow* layout_metronome_flashing_points = nullptr;
        Button* button_minus = nullptr;
        Button* button_plus = nullptr;
        MetronomeCentralArea* central_area = nullptr;
        TriangleButton* label_metronome_current_count_to = nullptr;
        TriangleButton* label_metronome_current_division = nullptr;
        LabelMetronomeTempo* label_metronome_current_tempo = nullptr;
        QWidget* layout_metronome_footer = nullptr;
        SymbolLabelToggleButton* button_metronome_lock = nullptr;
        SymbolLabelButton* button_metronome_tap_tempo = nullptr;
        SymbolLabelToggleButton* button_metronome_favorite = nullptr;
        SymbolLabelToggleButton* button_metronome_change_by = nullptr;
        SymbolLabelToggleButton* button_metronome_play_pause = nullptr;
    };
    const Ids& ids() const { return ids_; }

signals:
    void current_tempo_changed(int value);
    void count_to_changed(int value);
    void division_changed(int value);
    void clicks_params_changed();
    void mode_changed(const QString& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void renew_on_show() override;
    void build_once() override;
    void darken_beats() override { draw_flashing_points(); }

private:
    void build_layout();
    // button_minus (-1) or button_plus (+1) in the current mode.
    void step(int direction);
    void on_current_tempo(int value);
    void on_clicks_params();
    void on_division();
    void _draw_flashing_points_now();

    Ids ids_;

    QString mode_ = QStringLiteral("tempo");
    int change_by_ = 1;
    const QObject* last_touch_ = nullptr;

    HoldRepeat hold_;
    TapTempo tap_;
    Favorites favorites_;
    QPointer<PopupConfigureTrainingMode> training_popup_;
    std::shared_ptr<Json> training_setup_ = std::make_shared<Json>(Json::object());
};

}  // namespace rvx
