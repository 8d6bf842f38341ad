/*
 * Brings the program up, holds the state its subsystems share and takes it down again. run() loops
 * around build(), which has _init_app() run the stages in a fixed order and then takes the root
 * window and its boxes from the shell; the event loop and the clean-up follow, and a failed start
 * may go round again. Stages read stored values through the shell, so install_shell() has to come
 * before build(). Other code reaches the object through one global pointer, and captured MIDI
 * messages and errors from other threads are handed to the main thread.
 */
#include "appcode/utils/main_app.h"

#include <QApplication>
#include <QStackedWidget>
#include <algorithm>
#include <exception>
#include <stdexcept>

#include "appcode/const.h"
#include "appcode/utils/app_shell.h"
#include "appcode/utils/clickers/base.h"
#include "appcode/utils/clickers/get_best_clicker.h"
#include "appcode/utils/clickers/legacy.h"
#include "appcode/utils/clickers/prestart.h"
#include "appcode/utils/close_signals.h"
#include "appcode/utils/decorators.h"
#include "appcode/utils/file_tools.h"
#include "appcode/utils/footswitch/base.h"
#include "appcode/utils/footswitch/init_footswitch.h"
#include "appcode/utils/input_panel.h"
#include "appcode/utils/misc.h"
#include "appcode/utils/platform.h"
#include "appcode/utils/tab_protocol.h"
#include "kivy_translate/kvtranslate.h"

namespace rvx {
namespace {
std::atomic<MainApp*> g_running_app{nullptr};

// A stored dictionary, or a new empty one for a field that is empty or holds no dictionary.
Json dict_or_empty(const Json& value) { return value.is_object() && !value.empty() ? value : Json::object(); }
}  // namespace

MainApp::MainApp(QObject* parent) : QObject(parent) {
    g_running_app.store(this);
    // The signal's argument is dropped because on_screen_locked() reads screen_locked_, which
    // set_screen_locked() has already written when it emits.
    connect(this, &MainApp::screen_locked_changed, this, [this](bool) { on_screen_locked(); });
    // The mobile systems suspend the program in the background and make it active on its return.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // The system also reports the active state at start-up and after a mere loss of focus.
            // The flag pairs the two handlers, so on_resume() runs only after an on_pause().
            if (state == Qt::ApplicationSuspended && !suspended_) {
                suspended_ = true;
                on_pause();
            } else if (state == Qt::ApplicationActive && suspended_) {
                suspended_ = false;
                on_resume();
            }
        });
}

MainApp::~MainApp() {
    MainApp* self = this;
    // Clears the pointer only while it still names this object, so an application constructed
    // later stays reachable. A failed exchange writes the value it found into its first argument,
    // hence the local copy of this.
    g_running_app.compare_exchange_strong(self, nullptr);
}

MainApp* MainApp::get_running_app() { return g_running_app.load(); }

bool MainApp::is_feature_disabled(const std::string& feature) const {
    return std::find(disabled_features.begin(), disabled_features.end(), feature) != disabled_features.end();
}

std::shared_ptr<const TransDict> MainApp::trans() const { return trans_.load(); }

void MainApp::set_trans(std::shared_ptr<const TransDict> table) {
    // A reader that took the previous table keeps it alive through its own shared pointer, so a
    // switch never pulls a table from under it.
    trans_.store(std::move(table));
}

void MainApp::register_label(QObject* widget) {
    // Entries of deleted widgets are dropped at each registration, even one with a null widget, so
    // the list does not keep growing as widgets come and go.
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
        // A widget deleted by an earlier reset in this walk has turned null in the copy too, and
        // the cast of null skips it. Widgets registered during the walk are not visited by it.
        if (auto* relabel = dynamic_cast<Relabelable*>(entry.data())) relabel->reset_label();
    }
}

void MainApp::set_screen_locked(bool locked) {
    if (screen_locked_ == locked) return;
    screen_locked_ = locked;
    emit screen_locked_changed(locked);
}

void MainApp::set_capture_midi_note_for_mapper(bool on) {
    // Storing and fetching the old value is one atomic step, so when two threads set the same new
    // value only one of them emits. The signal is emitted on the calling thread.
    if (capture_midi_note_for_mapper_.exchange(on) != on) emit capture_midi_note_for_mapper_changed(on);
}

std::shared_ptr<const RytmoMidiMessage> MainApp::last_captured_midi_message() const {
    std::lock_guard<std::mutex> lock(captured_mutex_);
    return last_captured_midi_message_;
}

void MainApp::set_last_captured_midi_message(std::shared_ptr<const RytmoMidiMessage> message) {
    {
        // The lock ends with this block, before the signal: a listener that calls
        // last_captured_midi_message() takes the same mutex, which is not recursive.
        std::lock_guard<std::mutex> lock(captured_mutex_);
        // Compares pointers, not contents: the same note played again in a new message object is
        // announced again.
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

bool MainApp::show_login_popup(const QString& title_id) {
    if (!login_popup_presenter_) return false;
    login_popup_presenter_(title_id);
    return true;
}

void MainApp::show_error(const QString& message) {
    run_on_main_thread(this, [this, message]() {
        const QString title = Trans::_("Errors");
        // The title and the presenter are looked up when this runs on the main thread, not when
        // show_error() was called, so they match the language and the window of that moment.
        if (error_presenter_) {
            error_presenter_(title, message);
        } else {
            print_warning((title + ": " + message).toStdString());
        }
    });
}

void MainApp::install_shell(std::unique_ptr<AppShell> shell) { shell_ = std::move(shell); }

AppShell& MainApp::shell() const {
    if (!shell_) throw std::logic_error("the application has no shell: install_application_shell() makes it one");
    return *shell_;
}

// ---- start-up, the run and the clean-up -----------------------------------------------------------

QWidget* MainApp::build() {
    title = "Rytmovex";
    shell().prepare_fonts();
    _init_app();
    AppShell::Window window = shell().make_root_window();
    // main_root does not own the window; run() deletes it, and the pointer then turns null by
    // itself.
    main_root = window.root;
    error_presenter_ = std::move(window.error_box);
    not_logged_in_presenter_ = std::move(window.not_logged_in_box);
    login_popup_presenter_ = std::move(window.login_popup);
    waiting_popup_factory_ = std::move(window.waiting_popup);
    return window.root;
}

int MainApp::run(const std::function<void(QWidget&)>& prepare_window) {
    // Installed first: a request that arrives while the state is built is served by the event loop.
    install_close_on_signals([this]() {
        if (main_root) main_root->close();
    });
    for (;;) {
        std::exception_ptr failure;
        try {
            QWidget* root = build();
            if (prepare_window) prepare_window(*root);
        } catch (const std::exception& e) {
            print_warning(e.what());
            // Kept beyond the handler because the failure is answered only after the footswitch,
            // the temporary folder and the widgets are gone.
            failure = std::current_exception();
        }
        int status = 1;
        if (!failure) {
            main_root->show();
            status = QApplication::exec();
        }
        // A tick left scheduled could start the footswitch again after the clean-up, for instance
        // while the failure window waits for its answer.
        autostart_footswitch_event.cancel();
        // The footswitch thread stops before any widget goes.
        if (cleanup_registered_) cleanups_on_exit();
        delete main_root.data();
        if (!failure) return status;
        // A chain that failed after making the screen manager, before the root took it.
        if (sm && !sm->parent()) delete sm.data();
        // On the kiosk nobody reads standard error: the reason stays on screen until answered.
        if (!shell().answer_startup_failure(failure, prepare_window)) return 1;
        // The damaged file is aside: the chain runs again over a new database.
    }
}

void MainApp::_init_app() {
    // Set before the first stage, so a chain that throws halfway is still cleaned up by run().
    cleanup_registered_ = true;
    temp_dir = prepare_temp_dir();
    // Comes before the stages that read preferences, account, footswitch and sound settings
    // through the shell.
    const QString notice = shell().open_database();
    _init_preferences();
    _init_colors();
    _init_online_account();
    std::string lang = "EN";
    // contains() keeps the lookup from adding a null member, and the type test keeps get() from
    // throwing; a missing or non-text value leaves "EN".
    if (settings.contains("lang") && settings["lang"].is_string()) lang = settings["lang"].get<std::string>();
    // Runs before the screens are made, so their texts are built in the chosen language.
    _init_translations(lang);
    _init_footswitch();
    _init_clickers();
    _init_disabled_features();
    _init_screens();
    _show_debug_info();
    if (!notice.isEmpty()) show_error(notice);
}

void MainApp::cleanups_on_exit() {
    cleanup_registered_ = false;
    // Each step has its own try block: a footswitch that fails to close must not leave the
    // temporary folder behind.
    try {
        if (footswitch) {
            debug_print("closing footswitch connection");
            footswitch->disconnect();
        }
    } catch (const std::exception& e) {
        print_line(e.what());
    }
    try {
        clean_temp_dir();
    } catch (const std::exception& e) {
        debug_print(e.what());
    }
}

// ---- the stages ------------------------------------------------------------------------------------

void MainApp::_init_preferences() { preferences = dict_or_empty(shell().get_setting("preferences")); }

void MainApp::_init_colors() {
    ColorPallet pallet;
    pallet.red = QColor::fromRgbF(1, 0, 0, 1);
    pallet.yellow = QColor::fromRgbF(0.8f, 0.8f, 0, 1);
    pallet.green = QColor::fromRgbF(0, 1, 0, 1);
    // The row is the click strength and the columns are dark and light: dots[1] gets #246528 as
    // dark and #3D7C41 as light.
    const char* table[4][2] = {{"#000000", "#222222"}, {"#246528", "#3D7C41"},
                               {"#9E854D", "#FFAB00"}, {"#8F4D4F", "#D50100"}};
    for (int strength = 0; strength < 4; ++strength)
        pallet.dots[strength] = DotColors{QColor(table[strength][0]), QColor(table[strength][1])};
    color_pallet = pallet;
}

void MainApp::_init_online_account() { user_data = shell().load_account(); }

bool MainApp::is_user_logged_in() const { return shell().is_user_logged_in(); }

void MainApp::_init_translations(const std::string& requested) {
    std::string lang = requested;
    // The code is replaced before it is stored, so an unknown "xx" ends up as "EN" in settings
    // too.
    if (!ChoicesLanguageEnum::is_member(lang)) {
        print_line("unsupported language... fallback to EN");
        lang = "EN";
    }
    // Comes first because it may throw: the stored code and the published table are then still the
    // previous ones.
    Trans::switch_language(lang);
    settings["lang"] = lang;
    set_trans(Trans::translation_table());
    set_input_panel_language(lang);
    // Relabelling comes last, so widgets that ask for the table find the new one.
    reset_all_labels();
}

void MainApp::_init_footswitch() {
    footswitch_settings = dict_or_empty(shell().get_setting("footswitch_settings"));
    footswitch = init_footswitch();  // the driver maker, not this stage
    debug_print("FOOTSWITCH SETTINGS", footswitch_settings);
    // A preference that is not stored counts as off, so nothing connects by itself until the user
    // has asked for it and configured a footswitch.
    if (get_preference("connect_footswitch_on_start").value_or(false) && footswitch_configured(footswitch_settings)) {
        debug_print("autoconnect footswitch");
        autostart_footswitch_event =
            Clock::instance().schedule_interval([this]() { _reconnect_footswitch(true); }, 2.0, this);
    }
}

// autostart makes a silent attempt and leaves an existing connection alone. connect_now closes an
// open connection and starts a new driver. With neither, the driver is replaced to match the
// settings but not started.
void MainApp::_reconnect_footswitch(bool autostart, bool connect_now) {
    if (!footswitch_configured(footswitch_settings)) {
        debug_print("footswitch not configured");
        // Choosing no footswitch closes an open one.
        if (!autostart && !connect_now && footswitch && footswitch->connected) footswitch->disconnect();
        return;
    }
    if (autostart && footswitch && footswitch->connected) {
        // The start-up attempt never closes a connection the user made meanwhile.
        autostart_footswitch_event.cancel();
        autostart_footswitch_event = ClockEvent();
        return;
    }
    // Closed while the pointer still names the old driver; after the next assignment it could not
    // be reached from here.
    if (footswitch && footswitch->connected) footswitch->disconnect();
    footswitch = init_footswitch();
    // Set before start(), so that it already holds during the attempt.
    footswitch->silent = autostart;
    if (autostart || connect_now) footswitch->start();
    // The interval ends as soon as start() has returned, without looking at connected. If start()
    // throws, this is not reached and the interval stays scheduled.
    if (autostart && autostart_footswitch_event) {
        autostart_footswitch_event.cancel();
        autostart_footswitch_event = ClockEvent();
    }
}

void MainApp::_disconnect_footswitch() {
    footswitch_settings = dict_or_empty(shell().get_setting("footswitch_settings"));
    if (footswitch) footswitch->disconnect();
}

void MainApp::_init_clickers() {
    debug_print("initializing clickers");
    audio_preferences = dict_or_empty(shell().get_setting("sound_settings"));
    set_visual_clicker(nullptr);
    // The old engine is stopped, destroyed and released before the new one is built. If
    // get_best_clicker() throws, the pointer is therefore null, which is the state
    // rebuild_clickers() recovers from.
    if (AudioClickerClass) {
        AudioClickerClass->stop();
        AudioClickerClass->destroy();
        AudioClickerClass.reset();
    }
    AudioClickerClass = get_best_clicker();
    AudioPrestart::drop();  // an audio start made ahead that this engine did not take
}

bool MainApp::rebuild_clickers(const std::function<void()>& undo) {
    try {
        _init_clickers();
        return true;
    } catch (const std::exception& e) {
        // This first failure is the one shown to the user, even when the undo or the second build
        // fails as well; those reach only the debug output.
        const QString reason = QString::fromStdString(e.what());
        debug_print(e.what());
        // A choice that cannot be built must not stay stored: it would fail at every start.
        try {
            if (undo) undo();
        } catch (const std::exception& undo_error) {
            debug_print(undo_error.what());
        }
        try {
            // Reads sound_settings through the shell again, so it builds from what undo stored. A
            // failed undo does not prevent this attempt.
            _init_clickers();
        } catch (const std::exception& again) {
            // The previous set-up fails now too: the program keeps a click through the fallback engine.
            debug_print(again.what());
            AudioClickerClass = LegacyClicker::create();
        }
        show_error(reason);
        return false;
    }
}

void MainApp::_init_disabled_features() {
    // The stage runs again when run() repeats the chain; without clearing, names would be listed
    // twice.
    disabled_features.clear();
    // On "android" the list stays empty, on "ios" it holds footswitch, donations and register, and
    // on other devices just rate_app.
    if (device != "android" && device != "ios") disabled_features.push_back("rate_app");
    if (device == "ios") {
        disabled_features.push_back("footswitch");
        disabled_features.push_back("donations");
        disabled_features.push_back("register");
    }
}

void MainApp::_init_screens() { shell().init_screens(); }

void MainApp::_show_debug_info() {
    const std::string user_dir = "user_dir " + user_data_dir.toStdString();
    const std::string program_dir = "app_dir " + (app_dir.isEmpty() ? QCoreApplication::applicationDirPath() : app_dir).toStdString();
    debug_print(user_dir);
    debug_print(program_dir);
    print_line(user_dir);
    print_line(program_dir);
}

bool MainApp::on_pause() {
    if (device == "android" && !get_preference("android_keep_clicking").value_or(false)) {
        // The cast gives null when there is no current tab or it cannot play, and nothing happens
        // then.
        if (auto* tab = dynamic_cast<TabPlayable*>(current_tab())) tab->play_pause(true);
    }
    return true;
}

void MainApp::on_resume() {
    if (device == "android") layout_fixes_after_restore();
}

void MainApp::layout_fixes_after_restore() {
    // Android lets only its UI thread touch the window's views, and Qt code runs on another
    // thread.
    if (device == "android") Platform::instance().run_on_ui_thread([]() { Platform::instance().hide_system_bars(); });
}

void MainApp::on_screen_locked() {
    // Tests shell_ directly because shell() throws without one; a lock change must also work
    // before a shell is installed.
    if (shell_) shell_->show_screen_lock(screen_locked_);
    if (screen_locked_) return;
    // Reached only on unlocking, after the overlay was told to go. lock_caller is null when the
    // tab was deleted while locked, and the cast then skips the call.
    if (auto* tab = dynamic_cast<TabLockable*>(lock_caller.data())) tab->lock_toggle();
    // Forgotten after use, so a later unlock does not toggle a tab that did not lock the screen.
    lock_caller = nullptr;
}

bool MainApp::on_request_close() {
    if (AudioClickerClass) {
        // Stopped before it is destroyed, as in _init_clickers(), but the pointer stays set here.
        AudioClickerClass->stop();
        AudioClickerClass->destroy();
    }
    return false;
}

MainApp::WaitingPopupFactory MainApp::exchange_waiting_popup_factory(WaitingPopupFactory factory) {
    // Hands back the previous factory so that the scoped guard can restore it when it ends; the
    // three exchanges below work the same way. build() assigns these members directly, so a
    // build() inside a guard's lifetime replaces what the guard installed.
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
