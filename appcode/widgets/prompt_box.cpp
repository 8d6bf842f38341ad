/*
 * Puts questions, error listings, link notices and waiting popups on top of a widget, each in a
 * centred panel. PromptBox creates the panel and its column; derived constructors fill it top to
 * bottom through the add_ helpers, and layout_content sizes and centres it. Buttons registered
 * with add_answer lead into answer(), which takes one answer, disables the buttons, runs the
 * action guarded and then fades the box out unless the action has removed it. PromptPopup adds a
 * title bar, a content grid and dismissal from outside. The functions returning MainApp callbacks
 * hold their root weakly and open a new box on it.
 */
#include "appcode/widgets/prompt_box.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "appcode/utils/misc.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/small_widgets.h"
#include "kivy_translate/kvtranslate.h"

namespace rvx {

namespace {

// Strings come out without the quotes dump() would put round them; true is spelled True and null
// None. Numbers and nested containers fall through to their JSON text, so 5 gives 5 and a list
// inside a list gives [1,2].
QString text_form(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_boolean()) return value.get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
    if (value.is_null()) return QStringLiteral("None");
    return QString::fromStdString(value.dump());
}

// The first veil of every PromptBox; a derived box may set another. It lets 0.2 of the light
// through, so two of them would let 0.2 * 0.2 = 0.04 through, the figure ErrorsBoxMainScreen uses.
const QColor kVeil = QColor::fromRgbF(0, 0, 0, 0.8);

// Each side is scaled on its own and cut to whole pixels, as QMargins holds ints.
QMargins dp_margins(double left, double top, double right, double bottom) {
    return {static_cast<int>(dp(left)), static_cast<int>(dp(top)), static_cast<int>(dp(right)),
            static_cast<int>(dp(bottom))};
}

}  // namespace

// Anything but an object, null included, gives an empty text. Every entry ends its own line: a
// with 1 and b with the list x, y gives the four lines "a - 1", "b:", "x" and "y". An empty list
// leaves its key line followed by a blank one.
QString errors_message(const Json& errors) {
    QString message;
    if (!errors.is_object()) return message;
    for (auto it = errors.begin(); it != errors.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        if (it->is_array()) {
            QStringList items;
            for (const Json& item : *it) items << text_form(item);
            message += key + ":\n" + items.join('\n') + "\n";
        } else {
            message += key + " - " + text_form(*it) + "\n";
        }
    }
    return message;
}

// The callback may outlive root: the QPointer turns null when the widget is destroyed, and a call
// after that does nothing.
MainApp::ErrorPresenter error_box_over(QWidget* root) {
    QPointer<QWidget> target(root);
    return [target](const QString& title, const QString& message) {
        if (!target) return;
        // The message becomes the single entry of an object, under an empty key, so the box lists
        // it as " - message". The same object is compared with errors() of the boxes already up,
        // which makes title and message together the identity of an error.
        Json errors = Json::object();
        errors[""] = message.toStdString();
        // One box at a time: an error told again while its box is up (a repeated press) adds none.
        for (const ErrorsBoxMainScreen* shown : target->findChildren<ErrorsBoxMainScreen*>())
            if (shown->is_open() && !shown->is_closing() && shown->text() == title && shown->errors() == errors) return;
        // Also reached when an equal box is still fading out: that one no longer counts as up, so
        // the error is told anew. The search above looks at descendants of target, hence the box
        // has to be parented there.
        auto* box = new ErrorsBoxMainScreen(title, errors, target);
        box->open(target);
    };
}

// Holds root weakly like error_box_over, but does not look for a box already up: each call opens
// another.
MainApp::NotLoggedInPresenter not_logged_in_box_over(QWidget* root) {
    QPointer<QWidget> target(root);
    return [target] {
        if (!target) return;
        auto* box = new NotLoggedInBox(target);
        box->open(target);
    };
}

// Null tells the caller that root is gone and no popup was opened. The popup comes back as a
// QObject, so reaching its WaitingPopupView side takes a dynamic cast.
MainApp::WaitingPopupFactory waiting_popup_over(QWidget* root) {
    QPointer<QWidget> target(root);
    return [target](QObject* request) -> QObject* {
        if (!target) return nullptr;
        auto* popup = new WaitForResponsePopup(request, target);
        popup->open(target);
        return popup;
    };
}

// A grey panel with a light outline, holding the box's children in one column.
class PromptPanel : public QWidget {
public:
    // Handing this to the layout installs it on the panel, so widgets added to column are placed
    // and sized by it. The 24 dp between children is a default that a derived box can change
    // through PromptBox::column().
    explicit PromptPanel(QWidget* parent) : QWidget(parent), column(new QVBoxLayout(this)) {
        const int pad = static_cast<int>(dp(12));
        column->setContentsMargins(pad, pad, pad, pad);
        column->setSpacing(static_cast<int>(dp(24)));
    }
    // Belongs to the panel as its layout; PromptBox adds its widgets and rows here directly.
    QVBoxLayout* column;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgbF(0.2, 0.2, 0.2, 1));
        p.setPen(QPen(QColor::fromRgbF(0.8, 0.8, 0.8, 1), 1));
        // A one pixel pen makes drawRect cover one pixel more than the rectangle's width and
        // height. On a panel 100 wide the shortened rectangle is 99 wide and its outline runs from
        // x 0 to 99; without the -1 the right and bottom edges would fall outside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

namespace {

// The line under a popup window's title.
class TitleSeparator : public QWidget {
public:
    // Expanding across and fixed in height: the line takes the column's full width and none of its
    // spare height.
    explicit TitleSeparator(QWidget* parent) : QWidget(parent) {
        setFixedHeight(static_cast<int>(dp(2)));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgbF(47 / 255.0, 167 / 255.0, 212 / 255.0, 1));
    }
};

}  // namespace

// --- PromptBox ---

PromptBox::PromptBox(QWidget* parent) : Overlay(parent) {
    set_dim_color(kVeil);
    // Has to come before any use of the box: column(), the add_ helpers and layout_content() all
    // go through panel_ without testing it.
    panel_ = new PromptPanel(this);
    set_content(panel_);
}

// Lays out at once, so the shares can be changed on an open box too. With a height share of 0 the
// content height alone decides in layout_content, up to the height of the box.
void PromptBox::set_panel_size(double width_share, double height_share) {
    width_share_ = width_share;
    height_share_ = height_share;
    layout_content();
}

QWidget* PromptBox::panel() const { return panel_; }
QBoxLayout* PromptBox::column() const { return panel_->column; }

// The label is a child of the panel and is deleted with it; the pointer returned is good for as
// long as the box lives.
Label* PromptBox::add_title(const QString& text) {
    auto* title = new Label(text, panel_);
    title->setObjectName("prompt_title");
    title->set_text_style({.font_size = dp(30), .bold = true, .alignment = Qt::AlignCenter, .wrap = true, .wrap_inset = dp(16)});
    title->set_padding(QMargins(0, static_cast<int>(dp(8)), 0, static_cast<int>(dp(8))));
    panel_->column->addWidget(title);
    return title;
}

// Adds two widgets, the title and the line beneath it. The column's spacing falls between them, so
// a box that wants the line right under the title sets that spacing to 0, as PromptPopup does.
Label* PromptBox::add_window_title(const QString& text) {
    auto* title = new Label(text, panel_);
    title->setObjectName("prompt_window_title");
    title->set_text_style({.font_size = sp(14), .alignment = Qt::AlignLeft | Qt::AlignVCenter});
    panel_->column->addWidget(title);
    panel_->column->addWidget(new TitleSeparator(panel_));
    return title;
}

Label* PromptBox::add_message(const QString& text) {
    auto* message = new Label(text, panel_);
    message->setObjectName("prompt_message");
    message->set_text_style({.font_size = dp(15), .alignment = Qt::AlignLeft | Qt::AlignVCenter, .wrap = true, .wrap_inset = dp(16)});
    // Expanding height together with stretch 1 gives the message what the title and the buttons
    // leave; those are added with stretch 0.
    message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    panel_->column->addWidget(message, 1);
    return message;
}

// The row belongs to the column but cannot own widgets: buttons put in it are children of the
// widget whose layout holds it.
QHBoxLayout* PromptBox::add_button_row() {
    auto* row = new QHBoxLayout;
    row->setSpacing(static_cast<int>(dp(25)));
    row->setContentsMargins(0, 0, 0, 0);
    panel_->column->addLayout(row);
    return row;
}

Button* PromptBox::add_answer(Button* button, std::function<void()> action, Acts acts, QBoxLayout* row) {
    // Callers pass a fresh button without a parent, and this gives it an owner. If row is the
    // layout of another widget inside the panel, such as the grid of a PromptPopup, addWidget
    // moves the button on to that widget.
    button->setParent(panel_);
    // In a row the button gets the common height and stretches with its neighbours; without one it
    // keeps its own size, centred in the column.
    if (row) {
        button->setFixedHeight(static_cast<int>(dp(48)));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(button);
    } else {
        panel_->column->addWidget(button, 0, Qt::AlignHCenter);
    }
    answer_buttons_.push_back(button);
    // The handler goes through answer() and not straight to the action, so of Cancel and OK hit in
    // quick succession only the first one acts. The bare this relies on the button being deleted
    // with the box.
    auto act = [this, action = std::move(action)] { answer(action); };
    if (acts == Acts::on_press) button->bind_press(std::move(act));
    else button->bind_release(std::move(act));
    return button;
}

// The buttons as well as ok() and cancel() of the derived boxes end here. True means that this
// call took the answer, even with an empty action; false means that nothing was run.
bool PromptBox::answer(const std::function<void()>& action) {
    if (answered_ || is_closing() || is_dismissed()) return false;
    // Set before the action runs: an action that spins an event loop or calls ok() itself would
    // otherwise answer the box a second time.
    answered_ = true;
    // A disabled button hands its focus on to the next widget, maybe an input beneath: the box keeps it.
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) setFocus();
    // Nothing here enables the buttons again or resets answered_, so a box serves for one answer
    // and a new question needs a new box.
    for (Button* b : answer_buttons_) b->setEnabled(false);
    // The action may delete the box, directly or along with its parent, so after it no member may
    // be read before self has been tested.
    QPointer<PromptBox> self(this);
    if (action) run_guarded(action);
    // An action that dismissed the box itself, as NotLoggedInBox::open_login_popup does, leaves
    // nothing to fade.
    if (self && !is_dismissed()) close();
    return true;
}

// With a box of 1000 x 600, shares of 0.66 and 0 and a content height of 250, w is 660, h is
// max(0, 250) = 250 and the panel goes to (170, 175). A content height of 900 would be held at
// 600, with the panel at y 0.
void PromptBox::layout_content() {
    const int w = static_cast<int>(width() * width_share_);
    QLayout* l = panel_->layout();
    // Wrapped text gets taller as the panel gets narrower, so the height is asked for the width w
    // the panel will really have; sizeHint() knows nothing of that width.
    const int content = l->hasHeightForWidth() ? l->heightForWidth(w) : l->sizeHint().height();
    // The share of the box, grown to the content where that is taller (an error listing on the
    // kiosk), but never higher than the box.
    const int h = std::min(height(), std::max(static_cast<int>(height() * height_share_), content));
    panel_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

namespace {

// Shows text on button from now on: the message id it followed, if any, is let go.
void set_fixed_text(Button* button, const QString& text) {
    // The binding goes first; were it kept, the next language change would put the translation
    // back over text.
    button->bind_text(QString());
    button->setText(text);
}

}  // namespace

// --- ConfirmBox ---

ConfirmBox::ConfirmBox(const QString& text, ConfirmAction on_ok, CancelAction on_cancel, Json args, QWidget* parent)
    : PromptBox(parent),
      confirm_action(std::move(on_ok)),
      cancel_action(std::move(on_cancel)),
      confirm_args(std::move(args)) {
    title_ = add_title(text);
    QHBoxLayout* row = add_button_row();
    // The lambdas call run_cancel and run_confirm, not cancel() and ok(): add_answer already wraps
    // them in answer(), and a second answer() inside the first would return false and run nothing.
    // The public actions and confirm_args are read at the press, so they may be replaced while the
    // box is up.
    cancel_button_ = add_answer(new ButtonRed, [this] { run_cancel(); }, Acts::on_press, row);
    cancel_button_->bind_text(N_("Cancel"), TextLookup::catalogue);
    cancel_button_->setObjectName("confirm_box_cancel_button");
    ok_button_ = add_answer(new ButtonGreen, [this] { run_confirm(); }, Acts::on_press, row);
    ok_button_->bind_text(N_("OK"), TextLookup::catalogue);
    ok_button_->setObjectName("confirm_box_ok_button");
}

QString ConfirmBox::text() const { return title_->text(); }
// A longer question may wrap onto more lines, and this panel is fitted to its content, so it is
// laid out again.
void ConfirmBox::set_text(const QString& text) {
    title_->set_text(text);
    layout_content();
}
QString ConfirmBox::ok_text() const { return ok_button_->text(); }
void ConfirmBox::set_ok_text(const QString& text) { set_fixed_text(ok_button_, text); }
QString ConfirmBox::cancel_text() const { return cancel_button_->text(); }
void ConfirmBox::set_cancel_text(const QString& text) { set_fixed_text(cancel_button_, text); }

// Null arguments, the default, reach the action as an empty object, so it can look up keys without
// testing for null. With no action set, OK merely closes the box.
void ConfirmBox::run_confirm() {
    if (confirm_action) confirm_action(confirm_args.is_null() ? Json::object() : confirm_args);
}

void ConfirmBox::run_cancel() {
    if (cancel_action) cancel_action();
}

// Answers from code under the same rule as the buttons: once either has answered, both calls do
// nothing.
void ConfirmBox::ok() { answer([this] { run_confirm(); }); }
void ConfirmBox::cancel() { answer([this] { run_cancel(); }); }

// --- ErrorsBox ---

ErrorsBox::ErrorsBox(const QString& text, const Json& errors, QWidget* parent) : PromptBox(parent) {
    // At least 0.66 of the height, so a short listing does not shrink the box; a longer one makes
    // it grow in layout_content.
    set_panel_size(0.66, 0.66);
    title_ = add_title(text);
    // Created empty; set_errors at the end of the constructor fills it, and so must come after the
    // label exists.
    message_label_ = add_message(QString());
    message_label_->setObjectName("errors_box_message");
    button_row_ = add_button_row();
    // An empty action: the press just marks the box answered and starts the fade.
    ok_button_ = add_answer(new Button, {}, Acts::on_press, button_row_);
    ok_button_->bind_text(N_("OK"), TextLookup::catalogue);
    ok_button_->setObjectName("errors_box_ok_button");
    set_errors(errors);
}

QString ErrorsBox::text() const { return title_->text(); }
void ErrorsBox::set_text(const QString& text) { title_->set_text(text); }
QString ErrorsBox::ok_text() const { return ok_button_->text(); }
void ErrorsBox::set_ok_text(const QString& text) { set_fixed_text(ok_button_, text); }

void ErrorsBox::set_errors(const Json& errors) {
    errors_ = errors;
    on_errors();
}

// errors_ is the source, and message_ and the label are derived from it. They agree as long as
// changes come through set_errors, which stores the new errors before calling this.
void ErrorsBox::on_errors() {
    message_ = errors_message(errors_);
    message_label_->set_text(message_);
}

void ErrorsBox::ok() { answer(); }

// --- ErrorsBoxMainScreen ---

ErrorsBoxMainScreen::ErrorsBoxMainScreen(const QString& text, const Json& errors, QWidget* parent)
    : ErrorsBox(text, errors, parent) {
    // Two veils of 80 % black, one over the other.
    set_dim_color(QColor::fromRgbF(0, 0, 0, 1 - 0.2 * 0.2));
    // Replaces the name given by ErrorsBox, so a search for errors_box_ok_button finds nothing in
    // this box.
    ok_button_->setObjectName("close_error_main_button");
}

// --- LinkNotOpenedBox ---

LinkNotOpenedBox::LinkNotOpenedBox(const QString& address, QWidget* parent) : PromptBox(parent) {
    // The height share stays at its default of 0, which fits the panel to the text and the
    // address.
    set_panel_size(0.8);
    title_ = add_title(QString());
    // Binding instead of passing the text to add_title lets the title follow a change of language.
    title_->bind_text(N_("No web browser"), TextLookup::catalogue);
    message_ = add_message(QString());
    message_->setObjectName("link_not_opened_message");
    message_->bind_text(N_("Open this address in a web browser:"), TextLookup::catalogue);
    // Takes back the vertical expanding of add_message: this panel is fitted to its content and
    // has no spare height to hand out.
    message_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    address_ = new QLabel(address, panel());
    address_->setObjectName("link_not_opened_address");
    // Shows the address letter for letter; by default QLabel guesses the format and would render
    // text that looks like rich text.
    address_->setTextFormat(Qt::PlainText);
    address_->setWordWrap(true);
    address_->setAlignment(Qt::AlignCenter);
    address_->setFont(TextStyle{.font_size = dp(18), .bold = true}.font(address_->font()));
    QPalette palette = address_->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgbF(0.5, 0.5, 1, 1));
    address_->setPalette(palette);
    // Without a running app the device is unknown, and the address then stays unselectable, as on
    // any device not listed below.
    const MainApp* app = MainApp::get_running_app();
    const std::string device = app ? app->device : std::string();
    if (device == "linux" || device == "windows" || device == "macos")
        address_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The column shows its children in the order they are added, so the address has to go in
    // before the button row.
    column()->addWidget(address_);

    QHBoxLayout* row = add_button_row();
    ok_button_ = add_answer(new Button, {}, Acts::on_press, row);
    ok_button_->bind_text(N_("OK"), TextLookup::catalogue);
    ok_button_->setObjectName("link_not_opened_ok_button");
}

QString LinkNotOpenedBox::address() const { return address_->text(); }

// --- PromptPopup ---

PromptPopup::PromptPopup(const QString& title_id, const QMargins& padding, int spacing, QWidget* parent)
    : PromptBox(parent) {
    // Already runs PromptPopup::layout_content, as the object is a PromptPopup by now;
    // popup_buttons_ is constructed but empty, so just the panel is placed.
    set_panel_size(0.8, 0.8);
    // These two ways out bypass answer(): no action runs and answered() stays false. Work needed
    // on every exit belongs in about_to_leave, as WaitForResponsePopup has it.
    set_auto_dismiss(true);
    set_dismiss_on_escape(true);
    column()->setSpacing(0);
    title_ = add_window_title(QString());
    const int pad = static_cast<int>(dp(8));
    title_->set_padding(QMargins(pad, pad, pad, pad));
    title_->bind_text(title_id);
    container_ = new QWidget(panel());
    // As the layout of container_, the grid makes what popups add to it children of container_,
    // apart from the title bar in the column.
    grid_ = new QVBoxLayout(container_);
    grid_->setContentsMargins(padding);
    grid_->setSpacing(spacing);
    column()->addWidget(container_, 1);
}

Button* PromptPopup::add_popup_button(const QString& text_id, std::function<void()> action) {
    auto* button = add_answer(new Button, std::move(action), Acts::on_release, grid_);
    button->bind_text(text_id, TextLookup::catalogue);
    button->set_text_style({.font_size = dp(14)});
    // add_answer treated grid_ as a row and gave the button an expanding width and 48 dp of
    // height. These lines replace both and so must follow that call; the width comes from
    // layout_content.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedHeight(static_cast<int>(dp(42)));
    grid_->setAlignment(button, Qt::AlignHCenter);
    popup_buttons_.push_back(button);
    return button;
}

// With a popup 1000 wide and dp(60) = 60 each button gets 800 - 60 = 740; at a width of 50 the
// result of -20 is held at 0. The 0.8 repeats the width share of the constructor, so the two must
// change together. The widths are set before the base call because that one measures the content.
void PromptPopup::layout_content() {
    const int button_width = std::max(0, static_cast<int>(width() * 0.8 - dp(60)));
    for (Button* b : popup_buttons_) b->setFixedWidth(button_width);
    PromptBox::layout_content();
}

namespace {

// The centred, wrapping line of a popup: plain text, never markup.
Label* add_popup_message(QBoxLayout* grid, QWidget* parent, const QString& text) {
    auto* label = new Label(text, parent);
    label->setObjectName("popup_message");
    label->set_text_style({.alignment = Qt::AlignCenter, .wrap = true});
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Stretch 1 lets the message take the spare height, while the buttons below keep their fixed
    // one.
    grid->addWidget(label, 1);
    return label;
}

}  // namespace

// --- NotLoggedInBox ---

NotLoggedInBox::NotLoggedInBox(QWidget* parent)
    : PromptPopup(QStringLiteral("Warning"), dp_margins(10, 10, 10, 10), static_cast<int>(dp(10)), parent) {
    el_container()->setObjectName("login_required_popup_container");
    message_ = add_popup_message(grid_, el_container(), QString());
    message_->bind_text(N_("You have to be logged in"), TextLookup::catalogue);
    // This action dismisses the box, so answer() skips the fade afterwards; Close has no action
    // and gets the fade.
    login_button_ = add_popup_button(N_("Log in"), [this] { open_login_popup(); });
    login_button_->setObjectName("login_required_login_button");
    close_button_ = add_popup_button(N_("Close"), {});
    close_button_->setObjectName("login_required_close_button");
}

QString NotLoggedInBox::text() const { return message_->text(); }
// The "ok" of this box is Close; the caption of the login button comes from action_text().
QString NotLoggedInBox::ok_text() const { return close_button_->text(); }
QString NotLoggedInBox::action_text() const { return login_button_->text(); }

// Can be called without a press. The box goes in either case: a missing app or a false from
// show_login_popup is just noted in the debug output.
void NotLoggedInBox::open_login_popup() {
    MainApp* app = MainApp::get_running_app();
    if (!app || !app->show_login_popup(N_("Online account"))) debug_print("no login popup to open");
    dismiss();
}

// --- WaitForResponsePopup ---

WaitForResponsePopup::WaitForResponsePopup(QObject* request, QWidget* parent)
    : PromptPopup(QStringLiteral("Loading"), dp_margins(10, 50, 10, 10), 0, parent),
      request_(request) {
    el_container()->setObjectName("network_popup_container");
    loader_ = new Image(QStringLiteral("./res/img/loader4.png"), el_container());
    loader_->setObjectName("network_loader_image");
    // Loader and message both have stretch 1 and share the grid's spare height until show_outcome
    // removes the loader.
    grid_->addWidget(loader_, 1);
    message_ = add_popup_message(grid_, el_container(), QString());
    message_->bind_text(N_("Plase wait"), TextLookup::catalogue);
    // Needs no action of its own: closing the popup leads to about_to_leave, which cancels the
    // request.
    button_ = add_popup_button(N_("Abort"), {});
    button_->setObjectName("popup_button");
}

// Covers an end without leaving first, such as the parent being deleted. It has to happen here, as
// a virtual call from a base destructor would no longer reach this class.
WaitForResponsePopup::~WaitForResponsePopup() { cancel_request(); }

QString WaitForResponsePopup::text() const { return message_->text(); }
void WaitForResponsePopup::set_text(const QString& text) {
    // Lets go of the waiting text first, or a language change would bring it back over the new
    // one.
    message_->bind_text(QString());
    message_->set_text(text);
    layout_content();
}
QString WaitForResponsePopup::ok_text() const { return button_->text(); }
void WaitForResponsePopup::set_ok_text(const QString& text) { set_fixed_text(button_, text); }

// Does nothing on a dismissed popup. A second call finds loader_ null and just changes the two
// texts.
void WaitForResponsePopup::show_outcome(const QString& text, const QString& ok_text) {
    if (is_dismissed()) return;
    if (loader_) {
        // Taken out of the layout and hidden now, so its space is free at once, while the object
        // itself goes later from the event loop. Clearing loader_ keeps el_loader() from handing
        // out a widget about to be deleted.
        grid_->removeWidget(loader_);
        loader_->hide();
        loader_->deleteLater();
        loader_ = nullptr;
    }
    set_ok_text(ok_text);
    // Comes last because it lays out the popup, by then without the loader and with the new
    // caption.
    set_text(text);
}

void WaitForResponsePopup::close_at_once() { dismiss(); }

void WaitForResponsePopup::about_to_leave() { cancel_request(); }

// Can run twice for one popup, on leaving and again in the destructor, so cancel() must bear
// repetition. request_ turns null when the request is destroyed, and the cast gives null for that
// as well as for an object of another kind; both do nothing.
void WaitForResponsePopup::cancel_request() {
    if (auto* request = dynamic_cast<CancellableRequest*>(request_.data())) request->cancel();
}

}  // namespace rvx
