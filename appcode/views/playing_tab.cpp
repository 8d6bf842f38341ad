/*
 * Runs the play, stop and lock flow of a tab and keeps its footer buttons in step with that state.
 * Each init() takes the application's engine anew before the derived tab's hooks run. play_pause()
 * then starts or stops that engine through a weak pointer, and set_play() passes the outcome to
 * the button and to listeners.
 */
#include "appcode/views/playing_tab.h"

#include "appcode/utils/clickers/base.h"
#include "appcode/utils/clickers/visual.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "appcode/utils/misc.h"

namespace rvx {

void PlayingTab::init() {
    if (initialized_) debug_print("already initialized");
    else app_ = MainApp::get_running_app();
    bind_engine_and_beats();
    renew_on_show();
    // During the hooks of the first showing initialized() still returns false; it turns true only
    // after build_once().
    if (initialized_) return;
    build_once();
    initialized_ = true;
}

void PlayingTab::play_pause(std::optional<bool> force_stop) {
    if (!can_play()) return;
    // Passing false is the same as passing nothing: both toggle, so the argument cannot force a
    // start.
    bool playing = force_stop.value_or(false) ? false : !play_;
    if (playing) {
        // The engine's answer replaces the request: a start that returns false leaves the tab
        // stopped.
        if (auto e = engine()) playing = metre_.start_engine(*e);
    } else {
        stop_engine();
    }
    set_play(playing);
    debug_print("play:", play_);
}

void PlayingTab::stop_engine() {
    if (auto e = engine()) e->stop();
    darken_beats();
}

void PlayingTab::set_play(bool value) {
    if (play_button_) play_button_->set_enabled(value);
    if (value == play_) return;
    play_ = value;
    emit play_changed(value);
}

void PlayingTab::bind_engine_and_beats() {
    if (!app_) return;
    audio_clicker_ = app_->AudioClickerClass;
    app_->set_visual_clicker(std::make_shared<VisualClicker>(this));
}

void PlayingTab::lock_toggle() {
    locked_ = !locked_;
    // app_ is null until init() has run, so an earlier lock looks the application up itself.
    if (MainApp* app = app_ ? app_ : MainApp::get_running_app()) {
        app->set_screen_locked(locked_);
        app->lock_caller = this;
    }
    if (lock_button_) lock_button_->set_enabled(locked_);
    emit locked_changed(locked_);
}

QHBoxLayout* PlayingTab::footer_row(QWidget* footer, const char* id) {
    footer->setObjectName(QString::fromUtf8(id));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(static_cast<int>(dp(12)));
    return row;
}

SymbolLabelToggleButton* PlayingTab::make_lock_button(QWidget* footer, const char* id) {
    lock_button_ = footer_button(new SymbolLabelToggleButton({{Icon::lock, kWhite}, {Icon::lock, kRed}}, QString(), footer),
                                 id, "lock");
    lock_button_->bind_release([this] { lock_toggle(); });
    return lock_button_;
}

SymbolLabelToggleButton* PlayingTab::make_play_button(QWidget* footer, const char* id) {
    play_button_ =
        footer_button(new SymbolLabelToggleButton({{Icon::play, kWhite}, {Icon::pause, kRed}}, QString(), footer), id, "play");
    play_button_->bind_press([this] { play_pause(); });
    return play_button_;
}

}  // namespace rvx
