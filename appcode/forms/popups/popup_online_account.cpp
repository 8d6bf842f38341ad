/*
 * Lays out a line naming the logged-in user above a Close and a Logout button, and carries out the
 * logout. The constructor builds the widgets and fills the line through reset_label(), which reads
 * the name afresh from the application's user_data on each call. Both buttons end in dismiss():
 * Close directly, Logout by way of _logout(), which first runs the logout query and has the
 * application load its account record again.
 */
#include "appcode/forms/popups/popup_online_account.h"

#include <QGridLayout>
#include <QVBoxLayout>
#include <exception>

#include "appcode/forms/inputs.h"
#include "appcode/models.h"
#include "appcode/queries/user.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/small_widgets.h"
#include "kivy_translate/kvtranslate.h"

namespace rvx {

PopupOnlineAccount::PopupOnlineAccount(const QString& title_id, QWidget* parent) : TitledPopup(title_id, parent) {
    setObjectName(QStringLiteral("popup_online_account"));
    QVBoxLayout* column = this->column();
    const int pad = static_cast<int>(dp(10));

    user_label_ = new Label(this);
    user_label_->setObjectName(QStringLiteral("label_online_account_user"));
    user_label_->set_text_style({.font_size = sp(15), .alignment = Qt::AlignLeft | Qt::AlignVCenter, .wrap = true});
    user_label_->setFixedHeight(static_cast<int>(dp(72)));
    column->addWidget(user_label_);
    column->addStretch(1);

    auto* actions = new QGridLayout();
    actions->setContentsMargins(0, pad * 2, 0, pad * 2);
    actions->setHorizontalSpacing(0);
    actions->setVerticalSpacing(pad * 2);
    auto make_button = [this](const char* id, const char* caption) {
        auto* b = new Button(this);
        b->setObjectName(QString::fromLatin1(id));
        b->set_text_style({.font_size = dp(14)});
        b->setFixedHeight(static_cast<int>(dp(42)));
        b->bind_text(QString::fromLatin1(caption));
        return b;
    };
    close_button_ = make_button("button_online_account_close", "Close");
    close_button_->bind_release([this] { dismiss(); });
    logout_button_ = make_button("button_online_account_logout", "Logout");
    logout_button_->bind_release([this] { _logout(); });
    actions->addWidget(close_button_, 0, 0);
    actions->addWidget(new Spacer(this), 0, 1);
    actions->addWidget(logout_button_, 0, 2);
    column->addLayout(actions);

    // The user line joins a translated phrase to a name, so the popup registers itself and
    // composes the text in reset_label(), unlike the button captions, which go through bind_text.
    if (MainApp* app = MainApp::get_running_app()) app->register_label(this);
    reset_label();
}

void PopupOnlineAccount::open(QWidget* target) {
    MainApp* app = MainApp::get_running_app();
    // An explicit target wins, then the application's root; with no running application nullptr is
    // passed on.
    Overlay::open(target ? target : (app ? app->main_root.data() : nullptr));
}

void PopupOnlineAccount::reset_label() {
    const MainApp* app = MainApp::get_running_app();
    // Each link is tested before it is followed, so a missing application, record or name gives an
    // empty string and the line ends after the colon.
    const QString user = app && app->user_data && app->user_data->username ? *app->user_data->username : QString();
    user_label_->set_text(translated(QStringLiteral("logged in as")) + QStringLiteral(": ") + user);
}

void PopupOnlineAccount::_logout() {
    // A failure of the query is held back here, since leaving at once would skip the reload and
    // leave the popup open.
    std::exception_ptr failure;
    try {
        UserQueries().logout();
    } catch (...) {
        failure = std::current_exception();
    }
    if (MainApp* app = MainApp::get_running_app()) app->_init_online_account();
    dismiss();
    // Rethrown last, because nothing after this point would run.
    if (failure) std::rethrow_exception(failure);
}

void PopupOnlineAccount::resizeEvent(QResizeEvent* e) {
    Overlay::resizeEvent(e);
    // Integer division rounds down: a width of 1000 gives 333 to each button and leaves the rest,
    // less the margins, to the spacer between them.
    const int third = width() / 3;
    close_button_->setFixedWidth(third);
    logout_button_->setFixedWidth(third);
}

PopupOnlineAccount* open_online_account_popup() {
    auto* popup = new PopupOnlineAccount(N_("Online account"));
    popup->open();
    return popup;
}

}  // namespace rvx
