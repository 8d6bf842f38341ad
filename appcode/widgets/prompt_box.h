#pragma once
#include <QMargins>
#include <QString>
#include <functional>
#include <vector>

#include "appcode/utils/json.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/network/request.h"
#include "appcode/widgets/overlay.h"

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QWidget;

namespace rvx {

class Label;
class Button;
class Image;

// The listing an error box shows for errors (key -> value, in order): "key - value\n" for a value,
// "key:\n" + the items one per line + "\n" for a list. Nothing is translated.
QString errors_message(const Json& errors);

// The application's boxes over root, as the shell presents them (and a test, through the guards of
// MainApp). The error box: a new ErrorsBoxMainScreen with the message of MainApp::show_error, none
// while the same error's box is up.
MainApp::ErrorPresenter error_box_over(QWidget* root);
// The not-logged-in box: a new NotLoggedInBox for each MainApp::show_not_logged_in (what the
// require_logged_user guard calls).
MainApp::NotLoggedInPresenter not_logged_in_box_over(QWidget* root);
// The waiting popup of web requests: a new WaitForResponsePopup for each MainApp::open_waiting_popup
// (each request, and each notice sent without one).
MainApp::WaitingPopupFactory waiting_popup_over(QWidget* root);

// The grey panel with a light outline that holds a prompt box's children in one column.
class PromptPanel;

// The base of every prompt box and small popup (confirmations, error listings, the login prompt,
// the waiting popup): an Overlay over the widget it covers (dimmed by its veil, every touch beneath
// blocked) with a centred panel that the derived box fills top to bottom through the add_*
// helpers. A box is answered once: the first answer disables every answer button, runs its action
// (a failure goes to MainApp::show_error) and then fades the box out over 0.2 s (Overlay::close),
// unless the action dismissed it; after_close() ends it (override it for work at the very end).
// Outside-touch and Escape dismissal, without fade, are the Overlay's set_auto_dismiss and
// set_dismiss_on_escape.
class PromptBox : public Overlay {
    Q_OBJECT
public:
    enum class Acts { on_press, on_release };

    explicit PromptBox(QWidget* parent = nullptr);

    // The panel takes width_share of the box's width and height_share of its height, or the height
    // of its content where that is more (a height share of 0 fits it to its content); never more
    // than the box.
    void set_panel_size(double width_share, double height_share = 0);
    QWidget* panel() const;
    // The panel's column (the content grid a popup fills).
    QBoxLayout* column() const;

    // The title of a question or error listing: 30 dp, bold, centred, wrapping.
    Label* add_title(const QString& text);
    // The title bar of a popup window: left-aligned over a 2 dp separator line.
    Label* add_window_title(const QString& text);
    // A message: 15 dp, left-aligned, wrapping; it takes the height the other children leave.
    Label* add_message(const QString& text);
    // A row for answer buttons side by side: 48 dp high, 25 dp apart, sharing the row's width.
    QHBoxLayout* add_button_row();
    // Makes button an answer of the box, acting on its press or its release, placed in row (a row
    // of add_button_row) or, without one, under the panel's other children.
    Button* add_answer(Button* button, std::function<void()> action, Acts acts = Acts::on_press,
                       QBoxLayout* row = nullptr);

    // The box's answer: once only (false when already answered, closing or dismissed).
    bool answer(const std::function<void()>& action = {});
    bool answered() const { return answered_; }
    const std::vector<Button*>& answer_buttons() const { return answer_buttons_; }

protected:
    void layout_content() override;

private:
    PromptPanel* panel_;
    std::vector<Button*> answer_buttons_;
    double width_share_ = 0.66;
    double height_share_ = 0;
    bool answered_ = false;
};

// A question with Cancel (red) and OK (green) over the widget it covers ("Delete?", "Overwrite?").
// The first press of either button answers: it runs that button's action and starts the fade-out;
// later presses do nothing.
class ConfirmBox : public PromptBox {
    Q_OBJECT
public:
    using ConfirmAction = std::function<void(const Json& confirm_args)>;
    using CancelAction = std::function<void()>;

    explicit ConfirmBox(const QString& text = QString(), ConfirmAction confirm_action = {},
                        CancelAction cancel_action = {}, Json confirm_args = nullptr, QWidget* parent = nullptr);

    QString text() const;
    void set_text(const QString& text);
    QString ok_text() const;
    void set_ok_text(const QString& text);
    QString cancel_text() const;
    void set_cancel_text(const QString& text);

    ConfirmAction confirm_action;
    CancelAction cancel_action;
    Json confirm_args;

    void ok();
    void cancel();

    Button* ok_button() const { return ok_button_; }
    Button* cancel_button() const { return cancel_button_; }

private:
    void run_confirm();
    void run_cancel();
    Label* title_;
    Button* ok_button_;
    Button* cancel_button_;
};

// A title, the listing of errors and OK over the widget it covers.
class ErrorsBox : public PromptBox {
    Q_OBJECT
public:
    explicit ErrorsBox(const QString& text = QString(), const Json& errors = Json::object(),
                       QWidget* parent = nullptr);

    QString text() const;
    void set_text(const QString& text);
    QString ok_text() const;
    void set_ok_text(const QString& text);
    const Json& errors() const { return errors_; }
    void set_errors(const Json& errors);  // rebuilds message
    QString message() const { return message_; }

    void ok();
    Button* ok_button() const { return ok_button_; }
    Label* message_label() const { return message_label_; }
    // The row of OK, for further answers beside it.
    QHBoxLayout* button_row() const { return button_row_; }

protected:
    void on_errors();

    Label* title_;
    Label* message_label_;
    Button* ok_button_;
    QHBoxLayout* button_row_;

private:
    Json errors_;
    QString message_;
};

// The application's error box: covers the whole window (dimmed twice over) and takes every touch;
// a touch-down on its OK button closes it.
class ErrorsBoxMainScreen : public ErrorsBox {
    Q_OBJECT
public:
    explicit ErrorsBoxMainScreen(const QString& text = QString(), const Json& errors = Json::object(),
                                 QWidget* parent = nullptr);
};

// Tells where a link leads when no web browser could open it: a title, the request to open the
// address in a browser, the address itself as plain text (selectable with the mouse and the keys
// on the desktop kinds, to copy it) and OK.
class LinkNotOpenedBox : public PromptBox {
    Q_OBJECT
public:
    explicit LinkNotOpenedBox(const QString& address, QWidget* parent = nullptr);

    QString address() const;
    Label* title_label() const { return title_; }
    Label* message_label() const { return message_; }
    QLabel* address_label() const { return address_; }
    Button* ok_button() const { return ok_button_; }

private:
    Label* title_;
    Label* message_;
    QLabel* address_;
    Button* ok_button_;
};

// A small popup window over what it covers: 0.8 x 0.8 of it, a window title that follows the
// language (a message id of MainApp::trans), its content grid (el_container) under the title, and
// dismissed at once by a touch outside it or by Escape.
class PromptPopup : public PromptBox {
    Q_OBJECT
public:
    QWidget* el_container() const { return container_; }
    Label* title_label() const { return title_; }

protected:
    PromptPopup(const QString& title_id, const QMargins& padding, int spacing, QWidget* parent);
    // A button of the content grid captioned with the text of text_id (following the language):
    // 14 dp text, 42 dp high, the popup's width less 60 dp, centred; acts on its release.
    Button* add_popup_button(const QString& text_id, std::function<void()> action);
    void layout_content() override;

    QBoxLayout* grid_;

private:
    Label* title_;
    QWidget* container_;
    std::vector<Button*> popup_buttons_;
};

// Tells that a feature needs the online account. "Log in" opens the login popup
// (MainApp::show_login_popup) and removes this box at once; "Close" fades it out.
class NotLoggedInBox : public PromptPopup {
    Q_OBJECT
public:
    explicit NotLoggedInBox(QWidget* parent = nullptr);

    QString text() const;
    QString ok_text() const;
    QString action_text() const;
    // Opens the login popup titled with the translation of "Online account", then dismisses this
    // box without fade. Without a login popup (none installed) it only dismisses the box.
    void open_login_popup();

    Label* message_label() const { return message_; }
    Button* login_button() const { return login_button_; }
    Button* close_button() const { return close_button_; }

private:
    Label* message_;
    Button* login_button_;
    Button* close_button_;
};

// Shows that a web request is under way: the loader, "Plase wait" and "Abort". Leaving it in any
// way (its button, a touch outside it, Escape, close_at_once, its end of life) cancels the request
// it was made for at once, before any fade; no other request is touched. A request already handled
// ignores the cancel, so closing the outcome notice changes nothing.
class WaitForResponsePopup : public PromptPopup, public WaitingPopupView {
    Q_OBJECT
public:
    // request: the CancellableRequest waited for; nullptr for a notice of a request never sent.
    explicit WaitForResponsePopup(QObject* request = nullptr, QWidget* parent = nullptr);
    ~WaitForResponsePopup() override;

    QString text() const;
    void set_text(const QString& text);  // plain text, never markup
    QString ok_text() const;
    void set_ok_text(const QString& text);
    QObject* request() const { return request_.data(); }

    // The outcome notice: the loader removed (its share of the height goes to the text), text
    // shown, the button captioned ok_text; the button then closes the notice.
    void show_outcome(const QString& text, const QString& ok_text) override;
    void close_at_once() override;

    Image* el_loader() const { return loader_; }  // nullptr once removed
    Label* message_label() const { return message_; }
    Button* popup_button() const { return button_; }

protected:
    void about_to_leave() override;

private:
    void cancel_request();

    QPointer<QObject> request_;
    Image* loader_;
    Label* message_;
    Button* button_;
};

}  // namespace rvx
