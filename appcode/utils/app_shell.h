#pragma once
#include <QString>
#include <functional>
#include <string>

class QObject;
class QWidget;

namespace rvx {

// What the application object needs of the whole program: the stages that read the database, the
// window with its screens and screen lock, and the toolkit's boxes over that window. The shell
// implements it (appcode/main_app_init.cpp) and install_application_shell() gives it to a MainApp,
// whose operations of the same names forward to it; so nothing below the shell calls into it.
class AppShell {
public:
    virtual ~AppShell() = default;

    // The stages, as MainApp describes them.
    virtual QWidget* build() = 0;
    virtual int run(const std::function<void(QWidget&)>& prepare_window) = 0;
    virtual void init_app() = 0;
    virtual void cleanups_on_exit() = 0;
    virtual void init_preferences() = 0;
    virtual void init_online_account() = 0;
    virtual bool is_user_logged_in() const = 0;
    virtual void init_translations(const std::string& lang) = 0;
    virtual void init_footswitch() = 0;
    virtual void disconnect_footswitch() = 0;
    virtual void init_clickers() = 0;
    virtual void init_screens() = 0;
    virtual void on_screen_locked() = 0;

    // The toolkit's boxes over the root window that build() made. Before build() there is none:
    // the answer is false, or nullptr for the waiting popup.
    virtual bool show_error(const QString& title, const QString& message) = 0;
    virtual bool show_not_logged_in() = 0;
    virtual bool show_login_popup(const QString& title_id) = 0;
    virtual QObject* open_waiting_popup(QObject* request) = 0;
};

}  // namespace rvx
