#pragma once
#include <QColor>
#include <QHBoxLayout>
#include <QWidget>
#include <memory>
#include <optional>

#include "appcode/utils/tab_protocol.h"
#include "appcode/views/metre_state.h"
#include "appcode/widgets/buttons.h"

namespace rvx {

class MainApp;
class RytmoClickerBase;

// What the metronome and the concert tab hold alike: their metre, the engine they play on (held
// weakly, so an engine the settings replaced is forgotten; taken anew at every showing together
// with a new visual clicker), the flow of init and play_pause with the tab's own steps as hooks,
// the play and lock state with their change signals, the footswitch table and the footer's lock
// and play buttons.
class PlayingTab : public QWidget, public TabInit, public TabPlayable, public TabLockable, public TabFootswitchDriven {
    Q_OBJECT
    Q_PROPERTY(bool play READ play NOTIFY play_changed)
    Q_PROPERTY(bool locked READ locked NOTIFY locked_changed)

public:
    static inline const QColor kWhite = QColor::fromRgbF(1, 1, 1, 1);
    static inline const QColor kRed = QColor::fromRgbF(1, 0, 0, 1);

    bool play() const override { return play_; }
    bool locked() const { return locked_; }
    bool initialized() const { return initialized_; }
    const MetreState& metre() const { return metre_; }
    const CommandMapping& command_mapping() const override { return command_mapping_; }

    // Every showing binds the tab to the application's engine with a new visual clicker and runs
    // renew_on_show; the first one also build_once.
    void init() final;
    // Toggles the click, or stops it when force_stop is true. A stop is carried out in full, also
    // on a stopped tab: the engine stops, then darken_beats. play_changed tells a change of play.
    void play_pause(std::optional<bool> force_stop = std::nullopt) final;
    // Locks or unlocks the screen with this tab as the lock's caller; the lock button shows it.
    void lock_toggle() override;

signals:
    void play_changed(bool value);
    void locked_changed(bool value);

protected:
    explicit PlayingTab(QWidget* parent = nullptr) : QWidget(parent) {}

    // The tab's own steps of init and play_pause, one line each on where the two tabs differ.
    // Each showing, after the engine is bound: the metronome renews its tempo dial and tap tempo.
    virtual void renew_on_show() {}
    // The first showing, last: the metronome's favourites, training popup, footswitch table, dots.
    virtual void build_once() {}
    // Whether play_pause acts at all: the concert tab does nothing without a song.
    virtual bool can_play() const { return true; }
    // After the engine's stop: the metronome rebuilds its row of dots, the concert tab dims its dot.
    virtual void darken_beats() = 0;

    std::shared_ptr<RytmoClickerBase> engine() const { return audio_clicker_.lock(); }
    // Stops the engine, when the tab holds one, then darkens the beats: the stop returns once the
    // clicks rendered before it are handed over, so their dots are queued by then and the dark
    // ones after them.
    void stop_engine();
    // play = value, play_changed on a change; the play button shows value either way.
    void set_play(bool value);

    // A footer button: its object name, no focus, its caption bound to the message id label.
    template <typename B>
    static B* footer_button(B* button, const char* id, const char* label) {
        button->setObjectName(QString::fromUtf8(id));
        button->setFocusPolicy(Qt::NoFocus);
        button->bind_label(QString::fromUtf8(label));
        return button;
    }
    // The footer: a row of buttons 12 dp apart filling footer, which is named id.
    static QHBoxLayout* footer_row(QWidget* footer, const char* id);
    // The footer's lock toggle (lock_toggle on release) and play toggle (play_pause on the press:
    // the click starts when the finger touches).
    SymbolLabelToggleButton* make_lock_button(QWidget* footer, const char* id);
    SymbolLabelToggleButton* make_play_button(QWidget* footer, const char* id);

    CommandMapping command_mapping_;
    MetreState metre_;

private:
    void bind_engine_and_beats();

    bool initialized_ = false;
    MainApp* app_ = nullptr;
    bool play_ = false;
    bool locked_ = false;
    std::weak_ptr<RytmoClickerBase> audio_clicker_;
    SymbolLabelToggleButton* lock_button_ = nullptr;
    SymbolLabelToggleButton* play_button_ = nullptr;
};

}  // namespace rvx
