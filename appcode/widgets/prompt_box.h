#pragma once
#include <QString>
#include <functional>
#include <vector>

#include "appcode/utils/json.h"
#include "appcode/widgets/overlay.h"

class QBoxLayout;
class QHBoxLayout;
class QWidget;

namespace rvx {

class Label;
class Button;

// The listing an error box shows for errors (key -> value, in order): "key - value\n" for a value,
// "key:\n" + the items one per line + "\n" for a list. Nothing is translated.
QString errors_message(const Json& errors);

// Makes ErrorsBoxMainScreen the application's error box: MainApp::show_error then shows its
// message in a new box over root.
void install_error_box(QWidget* root);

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

    // The panel takes width_share of the box's width and height_share of its height; a height share
    // of 0 fits the panel to its content (never higher than the box).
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

protected:
    void on_errors();

    Label* title_;
    Label* message_label_;
    Button* ok_button_;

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

}  // namespace rvx
