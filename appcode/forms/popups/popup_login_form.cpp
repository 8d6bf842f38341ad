/*
 * Builds a login form from two captioned inputs and an optional sign-up link, and sends the
 * entered values to the server. The constructor creates the widgets, and open() shows the overlay
 * before draw_form() adds the action row and fills the inputs table. save_form() depends on that
 * table, so open() has to come before it. The two free functions at the end create such a popup,
 * one directly and one through a presenter registered with the application.
 */
#include "appcode/forms/popups/popup_login_form.h"

#include <QPointer>
#include <QVBoxLayout>

#include "appcode/forms/inputs.h"
#include "appcode/forms/rows.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "appcode/widgets/prompt_box.h"
#include "appcode/widgets/small_widgets.h"
#include "kivy_translate/kvtranslate.h"

namespace rvx {

namespace {

// A field of the form: its caption over its input, 72 dp together.
QWidget* field_box(const QString& caption_id, FormTextInput* input, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setFixedHeight(static_cast<int>(dp(72)));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* caption = new FormLabel(QString(), box);
    caption->bind_text(caption_id);
    caption->set_required(true);
    column->addWidget(caption);
    // The input arrives without a parent, so from here box owns it and deletes it with itself.
    input->setParent(box);
    column->addWidget(input);
    return box;
}

}  // namespace

PopupLoginForm::PopupLoginForm(const QString& title_id, QWidget* parent) : TitledPopup(title_id, parent) {
    setObjectName(QStringLiteral("popup_online_account_login_form"));
    layout_ = column();
    layout_->setObjectName(QStringLiteral("popup_online_account_login_form_layout"));

    username_ = new FormTextInput(QStringLiteral("username"));
    username_->setObjectName(QStringLiteral("form_input__online_account_login__username"));
    layout_->addWidget(field_box(QStringLiteral("username"), username_, this));
    password_ = new FormTextInput(QStringLiteral("password"));
    password_->setObjectName(QStringLiteral("form_input__online_account_login__password"));
    password_->set_password(true);
    layout_->addWidget(field_box(QStringLiteral("password"), password_, this));

    auto* link_box = new QWidget(this);
    link_box->setFixedHeight(static_cast<int>(dp(72)));
    auto* link_column = new QVBoxLayout(link_box);
    link_column->setContentsMargins(0, 0, 0, 0);
    register_block_ = new IfBlock(link_box);
    register_link_ = new HyperlinkLabel(register_block_);
    register_link_->url = register_url;
    register_link_->bind_link_text(QStringLiteral("Create account"));
    register_block_->add_widget(register_link_);
    const MainApp* app = MainApp::get_running_app();
    // The link is hidden when a running application reports the feature as disabled; without an
    // application it is shown.
    register_block_->set_should_display(!(app && app->is_feature_disabled("register")));
    link_column->addWidget(register_block_);
    layout_->addWidget(link_box);
    // The stretch comes before the action row that draw_form() appends later, so the row sits at
    // the bottom of the popup and the fields stay at the top.
    layout_->addStretch(1);
}

void PopupLoginForm::open(QWidget* target) {
    MainApp* app = MainApp::get_running_app();
    Overlay::open(target ? target : (app ? app->main_root.data() : nullptr));
    draw_form();
}

void PopupLoginForm::draw_form() {
    // Opening the popup again keeps the existing row, since a second one would be stacked under
    // the first; the inputs table is assigned anew each time.
    if (!action_row_) {
        action_row_ = new ActionRow(this, {.save_button_text = QStringLiteral("Log in")}, this);
        layout_->addWidget(action_row_);
    }
    assign_all_inputs();
}

void PopupLoginForm::assign_all_inputs() {
    inputs = {{"username", FormField{.type = FieldKind::text, .input = username_, .required = true}},
              {"password", FormField{.type = FieldKind::text, .input = password_, .required = true, .password = true}}};
}

void PopupLoginForm::save_form() {
    // Any error ends the attempt here, before a request is made, and the errors box opens over
    // this popup with the typed text left in place.
    const Json errors = form_have_errors();
    if (!errors.empty()) {
        auto* box = new ErrorsBox(Trans::_("Errors"), errors);
        box->open(this);
        return;
    }
    ServerApi::send_onboard_device(clean_form_values(), this);
}

PopupLoginForm* open_login_popup(const QString& title_id, QWidget* target) {
    auto* popup = new PopupLoginForm(title_id);
    popup->open(target);
    return popup;
}

void install_login_popup(QWidget* root) {
    MainApp* app = MainApp::get_running_app();
    if (!app) return;
    // The presenter may outlive root, so it holds a QPointer that turns null when root is
    // destroyed; a login request after that opens nothing.
    QPointer<QWidget> over(root);
    app->exchange_login_popup_presenter([over](const QString& title_id) {
        if (over) open_login_popup(title_id, over);
    });
}

}  // namespace rvx
