#pragma once
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "appcode/utils/json.h"
#include "appcode/utils/main_app.h"

class QWidget;

namespace rvx {

struct User;

// What the application object needs of the program above it: the fonts, the database, the screens,
// the root window with the toolkit's boxes over it, the lock overlay and the window of a failed
// start. The
// shell implements it (appcode/main_app_init.cpp) and install_application_shell() gives it to a
// MainApp. Only MainApp's stages call it, and none of these calls a stage of MainApp back: each
// answers, or writes the state it is named for.
class AppShell {
public:
    virtual ~AppShell() = default;

    // fontconfig's start and the fonts' first layouts, first of all: they run while the audio output
    // starts on its worker (AudioPrestart), which the engine stage waits for.
    virtual void prepare_fonts() = 0;
    // The database in user_data_dir (the per-user folder when it is empty), checked, its tables
    // made, its columns added and its rows repaired; queries_settings and settings from it. The
    // result: what the user is to be told once the start-up chain has run (the copies kept before
    // a journal was played back), or nothing.
    virtual QString open_database() = 0;
    // A field of the stored settings row, read anew.
    virtual Json get_setting(const std::string& field) const = 0;
    // The stored account record, read anew; nullptr when there is none.
    virtual std::shared_ptr<User> load_account() const = 0;
    // The application's account record holds a token and a non-empty user name.
    virtual bool is_user_logged_in() const = 0;
    // The secondary screens registered and sm made, holding the hub screen "hub".
    virtual void init_screens() = 0;

    // The root window of build(): sm inside it showing "hub", its close asking on_request_close();
    // and the toolkit's boxes over it, which become the application's presenters.
    struct Window {
        QWidget* root = nullptr;
        MainApp::ErrorPresenter error_box;
        MainApp::NotLoggedInPresenter not_logged_in_box;
        MainApp::LoginPopupPresenter login_popup;
        MainApp::WaitingPopupFactory waiting_popup;
    };
    virtual Window make_root_window() = 0;
    // Opens a new lock overlay over the root window as pop (locked), or dismisses pop. Before
    // build() there is no root window and nothing to cover.
    virtual void show_screen_lock(bool locked) = 0;
    // The window of a start that failed with error, shown until it is answered. True when the chain
    // is to run again (the damaged database was set aside).
    virtual bool answer_startup_failure(std::exception_ptr error,
                                        const std::function<void(QWidget&)>& prepare_window) = 0;
};

}  // namespace rvx
