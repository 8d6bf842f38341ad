// The network check and the logged-in guard.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "appcode/main_app_init.h"
#include "appcode/models.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/network/android.h"
#include "appcode/utils/network/network.h"
#include "appcode/utils/require_logged_user.h"
#include "support/android_network.h"

namespace rvx {
namespace {

TEST(IsNetworkEnabled, OnlyAndroidAsksTheConnectivityService) {
    // The fake reports no network, so a true answer for the other devices cannot come from it; the
    // empty list of asked services confirms that.
    test::FakeAndroidNetwork network(test::FakeAndroidNetwork::State::no_network);
    for (const char* device : {"ios", "raspberry", "macos", "windows", "linux"}) EXPECT_TRUE(is_network_enabled(device));
    EXPECT_TRUE(network.services_asked.empty());

    using State = test::FakeAndroidNetwork::State;
    struct Case {
        const char* what;
        State state;
        bool expected;
    };
    for (const Case& c : {Case{"no active network", State::no_network, false},
                          Case{"a network not yet connected", State::not_connected, false},
                          Case{"a connected network", State::connected, true},
                          Case{"a query the host refuses", State::query_fails, false}}) {
        network.state = c.state;
        // The list is emptied before the query, so the check below proves exactly one request per
        // call.
        network.services_asked.clear();
        EXPECT_EQ(is_network_enabled("android"), c.expected) << c.what;
        EXPECT_EQ(network.services_asked, std::vector<std::string>{"connectivity"}) << c.what;
    }
}

// Before: Android answered true without asking, so "No network connection" never showed there.
TEST(IsNetworkEnabled, AndroidWithoutAHostBridgeHasNoNetwork) {
    // Two ways to have no host are covered: first no provider at all, then a provider that is set
    // but returns a null activity. Both must give false without a crash.
    const ScopedAndroidActivityProvider stand_in(nullptr);
    EXPECT_FALSE(is_network_enabled("android"));
    const ScopedAndroidActivityProvider no_activity([] { return std::shared_ptr<AndroidActivity>(); });
    EXPECT_FALSE(is_network_enabled("android"));
}

// The guard reads the account from app.user_data, and each refusal calls the presenter, which here
// only counts boxes instead of showing one.
class LoggedUserGuard : public ::testing::Test {
protected:
    LoggedUserGuard() { install_application_shell(app); }  // the account record's check is the shell's
    // Name and token are set independently, so half-filled accounts can be built. Each call
    // replaces the whole record, and nothing carries over from the case before.
    void account(std::optional<QString> username, bool token) {
        User user;
        user.id = 1;
        user.device_uuid = QUuid::createUuid();
        user.username = std::move(username);
        if (token) user.token = QUuid::createUuid();
        app.user_data = std::make_shared<User>(user);
    }

    MainApp app;
    int boxes = 0;
    // Declared after app and boxes, because members are built in this order and the presenter
    // needs both; it is also destroyed before them.
    ScopedNotLoggedInPresenter presenter{app, [this] { ++boxes; }};
    std::vector<std::string> runs;
};

TEST_F(LoggedUserGuard, RunsOnlyForALoggedInUser) {
    // The wrapped function returns int, so the guard returns std::optional<int>: 21 gives 42 when
    // it runs, and a refusal gives an empty optional.
    auto guarded = require_logged_user([this](const std::string& what, int n) {
        runs.push_back(what);
        return n * 2;
    });
    struct Case {
        const char* label;
        std::optional<QString> username;
        bool token;
        bool record;
        bool runs;
    };
    // The call needs all three at once: a record, a name that is not empty and a token. The
    // refused rows lack at least one of them.
    const std::vector<Case> cases = {
        {"logged in", QString("anna"), true, true, true},
        {"logged out", std::nullopt, false, true, false},
        {"empty name", QString(""), true, true, false},
        {"name without token", QString("anna"), false, true, false},
        {"no account record", QString("anna"), true, false, false},
    };
    for (const Case& c : cases) {
        account(c.username, c.token);
        // Removed after account() has filled it, so this row differs from "logged in" only by the
        // missing record.
        if (!c.record) app.user_data.reset();
        runs.clear();
        // The counter runs on over all rows, so each row is judged by the difference: 0 when the
        // call ran, 1 when it was refused.
        const int boxes_before = boxes;
        const std::optional<int> result = guarded(std::string(c.label), 21);
        EXPECT_EQ(result.has_value(), c.runs) << c.label;
        if (c.runs) {
            EXPECT_EQ(*result, 42) << c.label;
            EXPECT_EQ(runs, std::vector<std::string>{c.label}) << c.label;
        }
        EXPECT_EQ(boxes - boxes_before, c.runs ? 0 : 1) << c.label;
    }
}

TEST_F(LoggedUserGuard, ReadsTheRecordAtEveryCall) {
    int calls = 0;
    // The guard is made before any account is set and still follows the later login, so it must
    // not keep the state it saw when it was made. It also accepts a function without a result.
    auto guarded = require_logged_user([&calls] { ++calls; });
    account(std::nullopt, false);
    guarded();
    guarded();
    EXPECT_EQ(boxes, 2);  // a new box each time
    account(QString("anna"), true);  // a login between two calls
    guarded();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(boxes, 2);
}

}  // namespace
}  // namespace rvx
