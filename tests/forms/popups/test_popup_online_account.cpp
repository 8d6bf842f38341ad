// The account popup with real widgets on a real database file: who is logged in, Close, Logout.
#include <gmock/gmock.h>

#include "appcode/forms/popups/popup_online_account.h"
#include "appcode/utils/require_logged_user.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/small_widgets.h"
#include "online_ui_fixture.h"

namespace rvx::test {
namespace {

class PopupOnlineAccountTest : public OnlineUiTest {
protected:
    void SetUp() override {
        OnlineUiTest::SetUp();
        log_in("anna");
        login_box_presenter.emplace(*app, [this] { ++login_boxes; });
    }
    // What the settings tab's account tile runs.
    PopupOnlineAccount* press_account_tile() {
        return require_logged_user(open_online_account_popup)().value_or(nullptr);
    }
    int login_boxes = 0;
    std::optional<ScopedNotLoggedInPresenter> login_box_presenter;
};

TEST_F(PopupOnlineAccountTest, ShowsTheUserAndCloseChangesNothing) {
    QPointer<PopupOnlineAccount> popup = press_account_tile();
    ASSERT_FALSE(popup.isNull());
    EXPECT_EQ(popup->title(), "Online account");
    EXPECT_EQ(popup->user_label()->text(), "logged in as: anna");
    click(popup->close_button());
    EXPECT_TRUE(popup.isNull() || popup->is_dismissed());
    EXPECT_TRUE(app->is_user_logged_in());
    EXPECT_TRUE(UserQueries().get_data()->token.has_value());
}

TEST_F(PopupOnlineAccountTest, LogoutClearsTheAccountAndTheTileThenAsksForALogin) {
    const QUuid device = *app->user_data->device_uuid;
    QPointer<PopupOnlineAccount> popup = press_account_tile();
    ASSERT_FALSE(popup.isNull());
    click(popup->logout_button());
    EXPECT_TRUE(popup.isNull() || popup->is_dismissed());
    const auto stored = UserQueries().get_data();
    EXPECT_FALSE(stored->username.has_value());
    EXPECT_FALSE(stored->token.has_value());
    EXPECT_EQ(stored->device_uuid, device);  // the device keeps its id
    EXPECT_FALSE(app->is_user_logged_in());  // reloaded
    EXPECT_TRUE(http.requests().empty());    // logging out is local

    EXPECT_EQ(press_account_tile(), nullptr);
    EXPECT_EQ(login_boxes, 1);
}

TEST_F(PopupOnlineAccountTest, ALogoutTheDatabaseRefusesIsReportedAndLeavesTheRecordAsStored) {
    QPointer<PopupOnlineAccount> popup = press_account_tile();
    ASSERT_FALSE(popup.isNull());
    QStringList errors;
    const ScopedErrorPresenter presenter(*app, [&errors](const QString&, const QString& message) { errors << message; });
    sql("PRAGMA query_only = ON");  // every write refused, as on a read-only file
    click(popup->logout_button());
    sql("PRAGMA query_only = OFF");
    ASSERT_TRUE(wait_until([&] { return !errors.isEmpty(); }));
    EXPECT_TRUE(popup.isNull() || popup->is_dismissed());
    EXPECT_TRUE(app->is_user_logged_in());  // what is stored is what the program shows
}

}  // namespace
}  // namespace rvx::test
