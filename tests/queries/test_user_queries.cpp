// The account record.
#include <gmock/gmock.h>

#include "appcode/utils/misc.h"
#include "queries/db_fixture.h"

namespace rvx::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class UserQueriesTest : public DbTest {
protected:
    UserQueries q;
    const QUuid token = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
};

TEST_F(UserQueriesTest, NothingWithoutARowOrWithoutTheTable) {
    EXPECT_EQ(q.get_data(), nullptr);  // no table
    start();
    // start() leaves a row in the table, so it is deleted to reach the case of a table without a
    // row. Changes then raise instead of creating an account.
    sql("DELETE FROM \"user\"");
    EXPECT_EQ(q.get_data(), nullptr);
    EXPECT_THROW(q.logout(), DoesNotExist);
    EXPECT_THROW(q.update_token("u", token), DoesNotExist);
}

TEST_F(UserQueriesTest, LoginAndLogoutKeepTheDeviceId) {
    start();
    const auto device = q.get_data()->device_uuid;
    const std::optional<User> in = q.update_token("anna", token);
    ASSERT_TRUE(in);
    EXPECT_TRUE(in->logged_in());
    // Opens the file again, so the values below come from what was stored.
    reopen();
    auto stored = q.get_data();
    EXPECT_EQ(stored->username, "anna");
    EXPECT_EQ(stored->token, token);
    EXPECT_EQ(stored->device_uuid, device);
    // The column holds the 32 hex digits without hyphens or braces.
    EXPECT_EQ(scalar("SELECT token FROM \"user\"").toString(), "0f8fad5bd9cb469fa16570867728950e");
    q.logout();
    stored = q.get_data();
    EXPECT_FALSE(stored->username);
    EXPECT_FALSE(stored->token);
    EXPECT_EQ(stored->device_uuid, device);
}

TEST_F(UserQueriesTest, TokenNeverReachesTheDebugOutput) {
    // Capturing begins before start(), so its debug lines are searched too.
    StdoutCapture out;
    start();
    const std::optional<User> in = q.update_token("anna", token);
    ASSERT_TRUE(in);
    EXPECT_THAT(in->describe().toStdString(), HasSubstr("token=***"));
    debug_print(in->describe());
    // Makes each update fail inside the engine, to reach the path that prints an error while a
    // token is being written.
    sql("CREATE TRIGGER refuse BEFORE UPDATE ON \"user\" BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(q.update_token("anna", token));  // refused: the debug line carries the engine's message only
    const std::string text = out.text();
    EXPECT_THAT(text, HasSubstr("token=***"));
    EXPECT_THAT(text, HasSubstr("refused"));
    // The first eight digits are the same with and without hyphens, so this catches both
    // spellings.
    EXPECT_THAT(text, Not(HasSubstr("0f8fad5b")));
}

}  // namespace
}  // namespace rvx::test
