#pragma once
#include <QString>

#include "appcode/api.h"
#include "appcode/forms/mixins.h"
#include "appcode/forms/rows.h"
#include "appcode/forms/popups/titled_popup.h"

class QVBoxLayout;

namespace rvx {

class FormTextInput;
class HyperlinkLabel;
class IfBlock;

// The login to the online account: user name, masked password, a link to create an account and
// the row Close / Log in. Log in sends the login through the web API client, which stores the
// account and then closes this popup; a refused login leaves it open with what was typed.
class PopupLoginForm : public TitledPopup, public PopupFormMixin, public ActionRowHost, public ApiLoginCaller {
    Q_OBJECT
public:
    static inline const QString name = QStringLiteral("Log in to online account");
    static inline const QString register_url = QString::fromStdString(url("BRIVEX1"));

    // title_id: the message id of the title.
    explicit PopupLoginForm(const QString& title_id = QString(), QWidget* parent = nullptr);

    // Opens over target (nullptr: the root window), then draw_form().
    void open(QWidget* target = nullptr);
    // Adds the action row (Close, Log in) under the fields and assigns the inputs table.
    void draw_form();
    void assign_all_inputs();
    // Log in: the errors box when a field is empty, otherwise the login request.
    void save_form() override;
    // Closes the popup at once (Close, and the web API client after a stored login).
    void dismiss() override { Overlay::dismiss(); }

    FormTextInput* username_input() const { return username_; }
    FormTextInput* password_input() const { return password_; }
    IfBlock* register_block() const { return register_block_; }
    HyperlinkLabel* register_link() const { return register_link_; }
    ActionRow* action_row() const { return action_row_; }

private:
    QVBoxLayout* layout_;
    FormTextInput* username_;
    FormTextInput* password_;
    IfBlock* register_block_;
    HyperlinkLabel* register_link_;
    ActionRow* action_row_ = nullptr;
};

// Opens a new login popup titled title_id (a message id) over target (nullptr: the root window).
PopupLoginForm* open_login_popup(const QString& title_id, QWidget* target = nullptr);
// Makes PopupLoginForm the application's login popup: the not-logged-in box's "Log in"
// (MainApp::show_login_popup) then opens a new one over root.
void install_login_popup(QWidget* root);

}  // namespace rvx
