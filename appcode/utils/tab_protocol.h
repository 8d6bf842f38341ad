#pragma once
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QObject;
class QWidget;

namespace rvx {

// Capabilities a tab item may offer; the hub and the footswitch dispatch check for each one
// (dynamic_cast) instead of checking a tab's type.

class TabInit {
public:
    virtual ~TabInit() = default;
    virtual void init() = 0;
};

// A tab that can play: its play flag and play_pause(force_stop).
class TabPlayable {
public:
    virtual ~TabPlayable() = default;
    virtual bool play() const = 0;
    virtual void play_pause(std::optional<bool> force_stop = std::nullopt) = 0;
};

// A tab whose value buttons repeat while held; stop_hold_button() ends a running hold.
class TabHoldRepeat {
public:
    virtual ~TabHoldRepeat() = default;
    virtual void stop_hold_button() = 0;
};

class TabClosesPopups {
public:
    virtual ~TabClosesPopups() = default;
    virtual void _close_all_popups() = 0;
};

class TabLockable {
public:
    virtual ~TabLockable() = default;
    virtual void lock_toggle() = 0;
};

// Footswitch function ("f_play", ...) -> state ("start", "stop") -> handler.
using CommandHandlers = std::map<std::string, std::function<void()>>;
using CommandMapping = std::map<std::string, CommandHandlers>;

class TabFootswitchDriven {
public:
    virtual ~TabFootswitchDriven() = default;
    virtual const CommandMapping& command_mapping() const = 0;
};

// Widgets whose caption follows the language or the preference show_labels_on_icons.
class Relabelable {
public:
    virtual ~Relabelable() = default;
    virtual void reset_label() = 0;
};

// The hub's footswitch button: none (no usable footswitch), false (configured) or true (connected).
// Main thread: a driver reporting from a thread of its own hands over with run_on_main_thread first.
class FootswitchIndicator {
public:
    virtual ~FootswitchIndicator() = default;
    virtual void set_connected(std::optional<bool> connected) = 0;
    virtual std::optional<bool> connected() const = 0;
};

// The owner of a click pattern edited through its beat dots (metronome tab, song editor).
class ClicksParamsHandler {
public:
    virtual ~ClicksParamsHandler() = default;
    virtual std::vector<int> clicks_params() const = 0;
    // clicks_params[index] = strength, notifying the owner's on_clicks_params.
    virtual void set_clicks_params_item(int index, int strength) = 0;
};

// What the setting selectors need of their tab (the metronome tab); the hub stores a header's
// touch as the tab's last touch.
class SelectorHost {
public:
    virtual ~SelectorHost() = default;
    virtual void set_mode(const QString& mode) = 0;
    // The tab's double-tap memory: the last unselected selector pressed (or the tab's header).
    virtual const QObject* last_touch() const = 0;
    virtual void set_last_touch(const QObject* touch) = 0;
};

// A beat dot as the visual clicker drives it (FlashingPointLabel); main thread only.
class BeatDot {
public:
    virtual ~BeatDot() = default;
    virtual void _lit() = 0;               // dims its row, lights itself
    virtual void _blink(int strength) = 0;  // light colour of strength for a moment
};

// The two ways a tab shows its playback; the visual clicker asks once, when it is made, and
// keeps what it is given.

// A row of beat dots whose dot of each beat lights in turn (the metronome tab).
class TabBeatDotRow {
public:
    virtual ~TabBeatDotRow() = default;
    // The widget whose layout holds the BeatDots in beat order, or nullptr.
    virtual QWidget* beat_dot_row() const = 0;
};

// One dot that blinks in the colour of each click's strength (the concert tab).
class TabBlinkingDot {
public:
    virtual ~TabBlinkingDot() = default;
    // The dot (a widget), or nullptr.
    virtual BeatDot* blinking_dot() const = 0;
};

}  // namespace rvx
