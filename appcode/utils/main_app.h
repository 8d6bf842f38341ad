#pragma once
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "appcode/utils/clock.h"
#include "appcode/utils/json.h"
#include "appcode/utils/scoped_hook.h"

class QStackedWidget;

namespace rvx {

class AppShell;
class TransDict;
class RytmoClickerBase;
class VisualClicker;
class FootswitchBase;
class SettingQueries;
struct RytmoMidiMessage;
struct User;

struct DotColors {
    QColor dark;
    QColor light;
};

struct ColorPallet {
    QColor red;
    QColor yellow;
    QColor green;
    std::map<int, DotColors> dots;  // click strength 0..3
};

// Calls reset_label() once on every live entry of the running application's labels, in list order:
// the relabelling of a language switch and of the preference show_labels_on_icons.
void reset_all_labels();

// The running application object: one per process, reached through get_running_app().
// It owns the shared state every subsystem reads and writes.
class MainApp : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool screen_locked READ screen_locked WRITE set_screen_locked NOTIFY screen_locked_changed)
    Q_PROPERTY(bool capture_midi_note_for_mapper READ capture_midi_note_for_mapper WRITE
                   set_capture_midi_note_for_mapper NOTIFY capture_midi_note_for_mapper_changed)

public:
    explicit MainApp(QObject* parent = nullptr);
    ~MainApp() override;

    // The live application, or nullptr when none runs.
    static MainApp* get_running_app();

    // Start-up values.
    bool debug = false;
    std::string device;
    std::string version = "1.5.5";
    QString title = "Rytmovex";
    QString icon;
    QString user_data_dir;
    QString temp_dir;

    // Settings and preferences.
    Json settings = Json::object();
    Json preferences = Json::object();
    Json audio_preferences = Json::object();
    Json footswitch_settings = Json::object();
    std::shared_ptr<SettingQueries> queries_settings;
    std::shared_ptr<User> user_data;
    std::vector<std::string> disabled_features;
    bool is_feature_disabled(const std::string& feature) const;

    // Look and language.
    ColorPallet color_pallet;
    // The current language's table. Replacing it relabels nothing by itself: the language switch
    // then calls reset_all_labels().
    std::shared_ptr<const TransDict> trans() const;
    void set_trans(std::shared_ptr<const TransDict> table);
    // Widgets offering Relabelable::reset_label(), in order of registration; each at most once.
    std::vector<QPointer<QObject>> labels;
    void register_label(QObject* widget);

    // Screens.
    QPointer<QWidget> main_root;
    QPointer<QStackedWidget> sm;
    QPointer<QWidget> pop;
    QWidget* current_tab() const { return current_tab_.load(); }
    void set_current_tab(QWidget* tab) { current_tab_.store(tab); }
    QPointer<QWidget> lock_caller;
    bool screen_locked() const { return screen_locked_; }
    void set_screen_locked(bool locked);

    // Click engine.
    std::shared_ptr<RytmoClickerBase> AudioClickerClass;
    std::shared_ptr<VisualClicker> visual_clicker() const { return visual_clicker_.load(); }
    void set_visual_clicker(std::shared_ptr<VisualClicker> clicker) { visual_clicker_.store(std::move(clicker)); }

    // Footswitch.
    std::shared_ptr<FootswitchBase> footswitch;
    QPointer<QObject> footswitch_button;  // offers FootswitchIndicator
    ClockEvent autostart_footswitch_event;
    bool capture_midi_note_for_mapper() const { return capture_midi_note_for_mapper_.load(); }
    void set_capture_midi_note_for_mapper(bool on);
    std::shared_ptr<const RytmoMidiMessage> last_captured_midi_message() const;
    // Any thread: stores at once; last_captured_midi_message_changed follows on the main thread.
    void set_last_captured_midi_message(std::shared_ptr<const RytmoMidiMessage> message);

    // Online account.
    QPointer<QObject> current_request;  // the latest web request sent (a CancellableRequest)
    Json partners_cached;               // the partner list of this run; null until one was shown
    // Opens the waiting popup of a web request over the root window and returns it (an object
    // offering WaitingPopupView, utils/network/request.h). request is the CancellableRequest it
    // waits for, nullptr when nothing was sent. Before build() there is none: the result is nullptr
    // and outcomes are debug lines.
    QObject* open_waiting_popup(QObject* request);
    // The account record exists and holds a token and a non-empty user name (shell).
    bool is_user_logged_in() const;
    // Opens the not-logged-in box (its "Log in" leads to the login popup); a debug line before build().
    void show_not_logged_in();
    // Opens the login popup titled title_id (a message id) over the root window: what the
    // not-logged-in box's "Log in" runs. False before build().
    bool show_login_popup(const QString& title_id);

    // The program above the application object (the database, the screens, the root window):
    // install_application_shell() (appcode/main_app_init.h) installs it when the application is
    // made, before anything else of it runs. The operations marked "shell" below need it and throw
    // std::logic_error without one.
    void install_shell(std::unique_ptr<AppShell> shell);

    // Application lifecycle.
    // The start-up chain, then the root window showing the hub, whose boxes become the presenters;
    // throws when a stage fails (shell).
    QWidget* build();
    // build(), prepare and show the window, run the event loop, clean up; after a failed start its
    // window until answered. The process exit status (shell).
    int run(const std::function<void(QWidget&)>& prepare_window = {});
    // The start-up chain: the temporary folder, the database and settings, then every stage below
    // in order (shell).
    void _init_app();
    // Closes the footswitch and removes the temporary folder.
    void cleanups_on_exit();
    void _show_debug_info();
    // The stored preferences (shell).
    void _init_preferences();
    void _init_colors();
    // Reads the account record anew (shell).
    void _init_online_account();
    // Switches to lang (English for a code that is no language), stores it as settings["lang"],
    // publishes the new table and relabels; a failing switch leaves the previous language in
    // force and throws.
    void _init_translations(const std::string& lang);
    // The stored footswitch settings, a new driver and the start-up auto-connect (shell).
    void _init_footswitch();
    void _reconnect_footswitch(bool autostart = false, bool connect_now = false);
    // Reads the stored footswitch settings anew and closes the driver (shell).
    void _disconnect_footswitch();
    // Stops and destroys the click engine and builds the one get_best_clicker() chooses for the
    // stored sample set; nothing is caught (shell).
    void _init_clickers();
    // _init_clickers() after a change of the engine's set-up (sample set, engine preference). When the
    // new engine cannot be built, undo takes the change back (in memory and stored), the engine of
    // the previous set-up is built again (the fallback engine should that fail too), the error is
    // shown and the result is false.
    bool rebuild_clickers(const std::function<void()>& undo);
    void _init_disabled_features();
    // The registered screens and the screen manager with the hub (shell).
    void _init_screens();
    // The system suspends the program (Qt::ApplicationSuspended): on Android the click stops unless
    // android_keep_clicking is on. True: the program pauses.
    bool on_pause();
    // The program is active again after a suspension: on Android the system bars are hidden again.
    void on_resume();
    void layout_fixes_after_restore();
    bool on_request_close();
    // Runs at every change of screen_locked: opens the lock overlay over the root window, or
    // dismisses it and lets the tab that locked unlock itself (lock_caller.lock_toggle()).
    void on_screen_locked();
    // Overrides of the chain's inputs for tests: the per-user folder and the program folder.
    QString app_dir;

    // Shows message (already translated) in the application's error box; any thread.
    void show_error(const QString& message);

    // The boxes above: build() makes the toolkit's over the root window the presenters. A test
    // replaces one for its lifetime with the guard beside it; the toolkit's own over a window of
    // the test are error_box_over(root) and its neighbours (widgets/prompt_box.h,
    // forms/popups/popup_login_form.h).
    using WaitingPopupFactory = std::function<QObject*(QObject* request)>;
    using NotLoggedInPresenter = std::function<void()>;
    using LoginPopupPresenter = std::function<void(const QString& title_id)>;
    // Presents an error box on the main thread.
    using ErrorPresenter = std::function<void(const QString& title, const QString& message)>;

private:
    WaitingPopupFactory exchange_waiting_popup_factory(WaitingPopupFactory factory);
    NotLoggedInPresenter exchange_not_logged_in_presenter(NotLoggedInPresenter presenter);
    LoginPopupPresenter exchange_login_popup_presenter(LoginPopupPresenter presenter);
    ErrorPresenter exchange_error_presenter(ErrorPresenter presenter);
    AppShell& shell() const;

public:
    using ScopedWaitingPopupFactory =
        ScopedMemberHook<MainApp, WaitingPopupFactory, &MainApp::exchange_waiting_popup_factory>;
    using ScopedNotLoggedInPresenter =
        ScopedMemberHook<MainApp, NotLoggedInPresenter, &MainApp::exchange_not_logged_in_presenter>;
    using ScopedLoginPopupPresenter =
        ScopedMemberHook<MainApp, LoginPopupPresenter, &MainApp::exchange_login_popup_presenter>;
    using ScopedErrorPresenter = ScopedMemberHook<MainApp, ErrorPresenter, &MainApp::exchange_error_presenter>;

signals:
    void screen_locked_changed(bool locked);
    void capture_midi_note_for_mapper_changed(bool on);
    void last_captured_midi_message_changed(std::shared_ptr<const RytmoMidiMessage> message);

private:
    WaitingPopupFactory waiting_popup_factory_;
    NotLoggedInPresenter not_logged_in_presenter_;
    LoginPopupPresenter login_popup_presenter_;
    ErrorPresenter error_presenter_;
    bool screen_locked_ = false;
    bool suspended_ = false;  // by the system, until it makes the program active again
    bool cleanup_registered_ = false;  // from the start of the chain to the clean-up
    std::atomic<bool> capture_midi_note_for_mapper_{false};
    std::atomic<QWidget*> current_tab_{nullptr};
    std::atomic<std::shared_ptr<VisualClicker>> visual_clicker_;
    std::atomic<std::shared_ptr<const TransDict>> trans_;
    mutable std::mutex captured_mutex_;
    std::shared_ptr<const RytmoMidiMessage> last_captured_midi_message_;
    std::unique_ptr<AppShell> shell_;  // last: it goes first
};

using ScopedWaitingPopupFactory = MainApp::ScopedWaitingPopupFactory;
using ScopedNotLoggedInPresenter = MainApp::ScopedNotLoggedInPresenter;
using ScopedLoginPopupPresenter = MainApp::ScopedLoginPopupPresenter;
using ScopedErrorPresenter = MainApp::ScopedErrorPresenter;

}  // namespace rvx
