#include "appcode/views/playing_tab.h"

#include "appcode/utils/clickers/visual.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"

namespace rvx {

void PlayingTab::bind_engine_and_beats() {
    if (!app_) return;
    audio_clicker_ = app_->AudioClickerClass;
    app_->set_visual_clicker(std::make_shared<VisualClicker>(this));
}

void PlayingTab::lock_toggle() {
    locked_ = !locked_;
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
    auto* button =
        footer_button(new SymbolLabelToggleButton({{Icon::play, kWhite}, {Icon::pause, kRed}}, QString(), footer), id, "play");
    button->bind_press([this] { play_pause(); });
    return button;
}

}  // namespace rvx
