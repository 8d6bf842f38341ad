// The login popup with real widgets: the form's checks, the login against a loopback server and
// a real database file, what a refused login leaves, the create-account link.
#include <QTest>
#include <gmock/gmock.h>

#include "appcode/forms/inputs.h"
#include "appcode/forms/popups/popup_login_form.h"
#include "appcode/forms/rows.h"
#include "appcode/utils/require_logged_user.h"
#include "appcode/widgets/prompt_box.h"
#include "appcode/widgets/small_widgets.h"
#include "online_ui_fixture.h"

namespace rvx::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Runs the login popup against scripted HTTP replies and checks each outcome in four places: the
// request sent, the message shown, the user data in memory and the stored record. Typed fields go
// out as a POST to /login/, and a good reply supplies the owner and token that are stored, after
// which the form closes. A refused login leaves the form open with its text. The last test starts
// from a guarded action instead and reaches the same form through the not-logged-in box. This
// token serves as the valid one in the good replies.
const char* const kToken = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";

class PopupLoginFormTest : public OnlineUiTest {
protected:
    void SetUp() override {
        OnlineUiTest::SetUp();
        form = open_login_popup("Online account");
        // A fatal failure in SetUp makes the framework skip the test body, so the tests may use
        // form without checking it again.
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(form->is_open());
    }
    // Key clicks add to what the field already holds, so a test that types repeatedly clears it
    // first.
    void type(QWidget* input, const QString& text) {
        input->setFocus();
        QTest::keyClicks(input, text);
    }
    // Presses Log in; true when a request was sent, which is then awaited.
    bool log_in_pressed() {
        // Only the address of the previous request is kept, for comparison: if the current one is
        // absent or still the same object, the press sent nothing and there is nothing to wait
        // for.
        const QObject* before = app->current_request.data();
        click(form->action_row()->save_button());
        if (!current() || current() == before) return false;
        return wait_done();
    }
    ErrorsBox* errors_box() const { return form->findChild<ErrorsBox*>(); }

    QPointer<PopupLoginForm> form;
};

TEST_F(PopupLoginFormTest, EmptyFieldsAreListedAndNothingIsSent) {
    struct Case {
        QString username, password, listing;
    };
    for (const Case& c : {Case{"", "", "username - required\npassword - required\n"},
                          Case{"anna", "", "password - required\n"}, Case{"", "pw", "username - required\n"}}) {
        form->username_input()->clear();
        form->password_input()->clear();
        type(form->username_input(), c.username);
        type(form->password_input(), c.password);
        EXPECT_FALSE(log_in_pressed());
        ErrorsBox* box = errors_box();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Errors");
        EXPECT_EQ(box->message(), c.listing);
        box->dismiss();
        // errors_box() searches the form's children, so a box that was merely dismissed could be
        // found again in the next case.
        delete box;
    }
    // Checked once after the loop, so it covers all three refused attempts.
    EXPECT_TRUE(http.requests().empty());
    EXPECT_TRUE(form->is_open());
}

TEST_F(PopupLoginFormTest, ALoginStoresTheAccountAndClosesThePopup) {
    http.reply("POST", "/login/", CannedReply{200, std::string(R"({"device": {"owner": "Anna K", "token": ")") + kToken + "\"}}"});
    type(form->username_input(), " anna ");  // blanks are sent as typed
    type(form->password_input(), "s3cret pw");
    EXPECT_EQ(form->password_input()->echoMode(), QLineEdit::Password);
    // Starts before the press so that whatever the login prints is examined for the password.
    StdoutCapture out;
    ASSERT_TRUE(log_in_pressed());

    const Json body = Json::parse(http.requests().back().body);
    EXPECT_EQ(body.at("username"), " anna ");
    EXPECT_EQ(body.at("password"), "s3cret pw");
    EXPECT_EQ(body.at("device_uuid"), app->user_data->device_uuid->toString(QUuid::WithoutBraces).toStdString());
    EXPECT_THAT(out.text(), Not(HasSubstr("s3cret")));
    ASSERT_TRUE(app->is_user_logged_in());
    // The stored name is the owner from the reply, "Anna K", and not the typed " anna ".
    EXPECT_EQ(*app->user_data->username, "Anna K");
    // Read through a separate query, so this checks the stored record and not the copy in memory.
    EXPECT_EQ(UserQueries().get_data()->token->toString(QUuid::WithoutBraces), kToken);
    EXPECT_EQ(popup().text, "Logged in as: Anna K");
    EXPECT_EQ(popup().ok_text, "ok");
    EXPECT_TRUE(form.isNull() || form->is_dismissed());
}

TEST_F(PopupLoginFormTest, ARefusedLoginStoresNothingAndKeepsWhatWasTyped) {
    struct Case {
        CannedReply reply;
        QString shown;
    };
    // Status 200 alone is not enough: an empty owner or a token that is no UUID is refused too,
    // and so is a redirect. Only the first reply carries a msg to show; the others end in UNKNOWN.
    const std::vector<Case> cases = {
        {CannedReply{403, R"({"msg": "Wrong password"})"}, "Wrong password"},
        {CannedReply{200, R"({"device": {"owner": "", "token": "6ba7b810-9dad-11d1-80b4-00c04fd430c8"}})"}, "UNKNOWN"},
        {CannedReply{200, R"({"device": {"owner": "anna", "token": "no uuid"}})"}, "UNKNOWN"},
        {CannedReply{302, "", "text/html", {{"Location", "https://elsewhere.example/"}}}, "UNKNOWN"},
    };
    // Typed once, before the loop, so each later attempt depends on the fields having survived the
    // refusal before it.
    type(form->username_input(), "anna");
    type(form->password_input(), "pw");
    for (const Case& c : cases) {
        http.reply("POST", "/login/", c.reply);
        ASSERT_TRUE(log_in_pressed());
        EXPECT_EQ(popup().text, c.shown);
        EXPECT_FALSE(app->is_user_logged_in());
        EXPECT_FALSE(UserQueries().get_data()->token.has_value());
        ASSERT_FALSE(form.isNull());
        EXPECT_TRUE(form->is_open());
        EXPECT_EQ(form->username_input()->text(), "anna");
        EXPECT_EQ(form->password_input()->text(), "pw");
    }
}

TEST_F(PopupLoginFormTest, CloseSendsNothingAndFieldsTakeAtMost64Characters) {
    type(form->username_input(), QString(70, 'u'));
    // Of the 70 characters typed, the last 6 are not taken.
    EXPECT_EQ(form->username_input()->text(), QString(64, 'u'));
    click(form->action_row()->close_button());
    EXPECT_TRUE(form.isNull() || form->is_dismissed());
    EXPECT_TRUE(http.requests().empty());
}

TEST_F(PopupLoginFormTest, TheCreateAccountLinkOpensTheMakersPageUnlessRegistrationIsDisabled) {
    HyperlinkLabel* link = form->register_link();
    EXPECT_EQ(link->text(), "[ref=url][u]Create account[/u][/ref]");
    // The argument is the ref name in the label's markup, [ref=url], which a press on the link
    // would deliver.
    link->on_ref_press("url");
    EXPECT_EQ(platform.opened_urls, std::vector<QString>{PopupLoginForm::register_url});
    EXPECT_TRUE(form->is_open());

    // Set before the second form is built, whose register block then has no visible children.
    app->disabled_features = {"register"};
    PopupLoginForm ios;
    EXPECT_TRUE(ios.register_block()->shown_children().empty());
}

}  // namespace
}  // namespace rvx::test

namespace rvx::test {
namespace {

// The guarded tiles' way in: the not-logged-in box, its "Log in", the login, then the account.
TEST_F(OnlineUiTest, TheLoginBoxLeadsToTheLoginPopupAndALoginOpensTheGuardedAction) {
    // Both presenters have to live until the end of the test: the first shows the box for the
    // guarded action, the second the form behind its "Log in" button.
    const ScopedNotLoggedInPresenter login_box(*app, not_logged_in_box_over(root));
    const ScopedLoginPopupPresenter login_popup(*app, login_popup_over(root));
    http.reply("POST", "/login/", CannedReply{200, std::string(R"({"device": {"owner": "anna", "token": ")") + kToken + "\"}}"});
    int opened = 0;
    auto account_tile = require_logged_user([&] { ++opened; });

    account_tile();
    // The cast gives null if another kind of overlay is on top, so it checks the type as well as
    // finding the box.
    auto* box = qobject_cast<NotLoggedInBox*>(Overlay::topmost());
    ASSERT_NE(box, nullptr);
    click(box->login_button());
    auto* form = qobject_cast<PopupLoginForm*>(Overlay::topmost());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title(), "Online account");
    EXPECT_EQ(opened, 0);

    form->username_input()->setText("anna");
    form->password_input()->setText("pw");
    click(form->action_row()->save_button());
    ASSERT_TRUE(wait_done());
    // The same wrapped action now runs, so the login state is looked up at each call and not when
    // it is wrapped. A count of 1 also shows that the login did not run the earlier attempt by
    // itself, which would have made it 2.
    account_tile();
    EXPECT_EQ(opened, 1);
}

}  // namespace
}  // namespace rvx::test
