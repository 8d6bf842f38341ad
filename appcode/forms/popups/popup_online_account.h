#pragma once
#include <QString>

#include "appcode/forms/mixins.h"
#include "appcode/utils/tab_protocol.h"
#include "appcode/forms/popups/titled_popup.h"

namespace rvx {

class Button;
class Label;

// Who is logged in to the online account, with Close and Logout. Covers the whole window; a new
// popup for every opening, showing the user name stored at that moment. Logging out is local.
class PopupOnlineAccount : public TitledPopup, public PopupFormMixin, public Relabelable {
    Q_OBJECT
public:
    static inline const QString name = QStringLiteral("Online account");

    // title_id: the message id of the title.
    explicit PopupOnlineAccount(const QString& title_id = QString(), QWidget* parent = nullptr);

    // Opens over target (nullptr: the root window).
    void open(QWidget* target = nullptr);
    // Clears the stored user name and token, reloads the account record and closes the popup. A
    // refused write still reloads and closes, then reaches the caller (the user sees the error).
    void _logout();

    // "logged in as", ": " and the user name, in the current language.
    void reset_label() override;

    Label* user_label() const { return user_label_; }
    Button* close_button() const { return close_button_; }
    Button* logout_button() const { return logout_button_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    Label* user_label_;
    Button* close_button_;
    Button* logout_button_;
};

// Opens a new account popup titled with the translation of "Online account" over the root window:
// the settings tab's account tile runs it through require_logged_user.
PopupOnlineAccount* open_online_account_popup();

}  // namespace rvx
