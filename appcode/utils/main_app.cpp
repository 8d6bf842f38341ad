#include "appcode/utils/main_app.h"

#include <QCoreApplication>
#include <algorithm>

#include "appcode/utils/decorators.h"
#include "appcode/utils/misc.h"
#include "appcode/utils/tab_protocol.h"
#include "kivy_translate/kvtranslate.h"

namespace rvx {
namespace {
std::atomic<MainApp*> g_running_app{nullptr};
}

MainApp::MainApp(QObject* parent) : QObject(parent) { g_running_app.store(this); }

MainApp::~MainApp() {
    MainApp* self = this;
    g_running_app.compare_exchange_strong(self, nullptr);
}

MainApp* MainApp::get_running_app() { return g_running_app.load(); }

bool MainApp::is_feature_disabled(const std::string& feature) const {
    return std::find(disabled_features.begin(), disabled_features.end(), feature) != disabled_features.end();
}

std::shared_ptr<const TransDict> MainApp::trans() const { return trans_.load(); }

void MainApp::set_trans(std::shared_ptr<const TransDict> table) {
    trans_.store(std::move(table));
}

void MainApp::register_label(QObject* widget) {
    labels.erase(std::remove_if(labels.begin(), labels.end(), [](const auto& p) { return p.isNull(); }),
                 labels.end());
    if (!widget || std::find(labels.begin(), labels.end(), widget) != labels.end()) return;
    labels.emplace_back(widget);
}

void reset_all_labels() {
    MainApp* app = MainApp::get_running_app();
    if (!app) return;
    // A reset may register new widgets; walk a copy.
    const auto entries = app->labels;
    for (const auto& entry : entries) {
        if (auto* relabel = dynamic_cast<Relabelable*>(entry.data())) relabel->reset_label();
    }
}

void MainApp::set_screen_locked(bool locked) {
    if (screen_locked_ == locked) return;
    screen_locked_ = locked;
    emit screen_locked_changed(locked);
}

void MainApp::set_capture_midi_note_for_mapper(bool on) {
    if (capture_midi_note_for_mapper_.exchange(on) != on) emit capture_midi_note_for_mapper_changed(on);
}

std::shared_ptr<const RytmoMidiMessage> MainApp::last_captured_midi_message() const {
    std::lock_guard<std::mutex> lock(captured_mutex_);
    return last_captured_midi_message_;
}

void MainApp::set_last_captured_midi_message(std::shared_ptr<const RytmoMidiMessage> message) {
    {
        std::lock_guard<std::mutex> lock(captured_mutex_);
        if (last_captured_midi_message_ == message) return;
        last_captured_midi_message_ = message;
    }
    // Stored on the MIDI input thread; its listeners (widgets) hear of it on the main thread, in order.
    run_on_main_thread(this, [this, message]() { emit last_captured_midi_message_changed(message); });
}

QObject* MainApp::open_waiting_popup(QObject* request) {
    return waiting_popup_factory_ ? waiting_popup_factory_(request) : nullptr;
}

void MainApp::show_not_logged_in() {
    if (not_logged_in_presenter_) {
        not_logged_in_presenter_();
    } else {
        debug_print("not logged in");
    }
}

bool MainApp::show_login_popup(const QString& title) {
    if (!login_popup_presenter_) return false;
    login_popup_presenter_(title);
    return true;
}

void MainApp::show_error(const QString& message) {
    run_on_main_thread(this, [this, message]() {
        const QString title = Trans::_("Errors");
        if (error_presenter_) {
            error_presenter_(title, message);
        } else {
            print_warning((title + ": " + message).toStdString());
        }
    });
}

MainApp::WaitingPopupFactory MainApp::exchange_waiting_popup_factory(WaitingPopupFactory factory) {
    return std::exchange(waiting_popup_factory_, std::move(factory));
}

MainApp::NotLoggedInPresenter MainApp::exchange_not_logged_in_presenter(NotLoggedInPresenter presenter) {
    return std::exchange(not_logged_in_presenter_, std::move(presenter));
}

MainApp::LoginPopupPresenter MainApp::exchange_login_popup_presenter(LoginPopupPresenter presenter) {
    return std::exchange(login_popup_presenter_, std::move(presenter));
}

MainApp::ErrorPresenter MainApp::exchange_error_presenter(ErrorPresenter presenter) {
    return std::exchange(error_presenter_, std::move(presenter));
}

}  // namespace rvx
