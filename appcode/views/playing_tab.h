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
// with a new visual clicker), the play and lock state with their change signals, the footswitch
// table and the footer's lock and play buttons.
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
    // Locks or unlocks the screen with this tab as the lock's caller; the lock button shows it.
    void lock_toggle() override;

signals:
    void play_changed(bool value);
    void locked_changed(bool value);

protected:
    explicit PlayingTab(QWidget* parent = nullptr) : QWidget(parent) {}

    std::shared_ptr<RytmoClickerBase> engine() const { return audio_clicker_.lock(); }
    void bind_engine_and_beats();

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

    bool initialized_ = false;
    MainApp* app_ = nullptr;
    CommandMapping command_mapping_;
    MetreState metre_;
    bool play_ = false;
    bool locked_ = false;

private:
    std::weak_ptr<RytmoClickerBase> audio_clicker_;
    SymbolLabelToggleButton* lock_button_ = nullptr;
};

}  // namespace rvx
