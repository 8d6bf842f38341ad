#pragma once
#include <QString>
#include <functional>

#include "appcode/utils/json.h"
#include "appcode/widgets/overlay.h"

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

// The dimmed veil and centred grey panel that the prompt boxes share.
class PromptPanel;

// A question with Cancel (red) and OK (green) over the widget it covers. Each answer runs at
// most once: the first press of either button answers, runs its action and starts the fade-out;
// later presses do nothing. It blocks every touch to what lies beneath.
class ConfirmBox : public Overlay {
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
    bool answered() const { return answered_; }

    Button* ok_button() const { return ok_button_; }
    Button* cancel_button() const { return cancel_button_; }

protected:
    void layout_content() override;

private:
    bool begin_answer();
    PromptPanel* panel_;
    Label* title_;
    Button* ok_button_;
    Button* cancel_button_;
    bool answered_ = false;
};

// A title, the listing of errors and OK over the widget it covers; blocks every touch beneath.
class ErrorsBox : public Overlay {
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
    void layout_content() override;

    PromptPanel* panel_;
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
