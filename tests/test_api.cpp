// The web API client against real loopback servers (HTTP, and HTTPS with a CA made by openssl).
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <chrono>
#include <map>
#include <thread>
#include <gmock/gmock.h>

#include "api_fixture.h"
#include "support/android_network.h"
#include "appcode/utils/text_forms.h"

namespace rvx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// The raw JSON replies further down spell this value out again, and the debug-output test searches
// for its first group, so a change here has to be made in those places too.
const char* const kToken = "0f8fad5b-d9cb-469f-a165-70867728950e";

// Receives results as the program's screens would and keeps what the callbacks were given, so a
// test can tell a handler that ran from one that did not. It is a QObject besides the caller
// interfaces because ServerApi takes the caller as a QObject pointer.
class RecordingCaller : public QObject, public ApiLoginCaller, public ApiBackupsCaller, public ApiPartnersCaller {
public:
    void dismiss() override { ++dismissed; }
    void set_backups_list(const Json& reply) override { lists.push_back(reply); }
    void load_backup(const Json& document) override { documents.push_back(document); }
    void set_partner_list(const Json& result) override { partner_list = result; }
    void show_elements() override { ++shown; }

    int dismissed = 0;
    std::vector<Json> lists;
    std::vector<Json> documents;
    Json partner_list;
    int shown = 0;
};

// ---- statuses ------------------------------------------------------------------------------------

struct StatusCase {
    // Also the suffix of the generated test's name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char* label;
    CannedReply reply;
    const char* text;
};

class StatusTable : public ApiTest, public ::testing::WithParamInterface<StatusCase> {};

// Each row is one reply to the same backup-list request. Whatever the reply, the popup must end
// open, with its loader off and an ok button, and the caller must receive nothing; the rows differ
// in the text shown.
TEST_P(StatusTable, ErrorTextInThePopupAndNothingForTheCaller) {
    http.reply("GET", "/backups/list/", GetParam().reply);
    // The redirect row points here. The path answers with a well-formed list, so following the
    // redirect would fill caller.lists and add a second request.
    http.reply("GET", "/elsewhere/", CannedReply{200, "{\"a\": \"b\"}"});
    RecordingCaller caller;
    ServerApi::send_list_backups(&caller);
    ASSERT_TRUE(wait_done());
    EXPECT_EQ(popup().text, GetParam().text);
    EXPECT_EQ(popup().ok_text, "ok");
    EXPECT_FALSE(popup().loader);
    EXPECT_FALSE(popup().closed);
    EXPECT_TRUE(caller.lists.empty());
    EXPECT_EQ(http.requests().size(), 1u);  // a redirect is not followed
}

// Three outcomes are told apart. A 403 shows its own msg, provided the type is JSON, the body
// parses and msg is text; 500, 503 and 599 give the no-response text whatever the body is; the
// remaining rows give UNKNOWN. That includes status 200 with a wrong type, with an array instead
// of an object, or with an id that is a number, since a list maps names to text ids.
INSTANTIATE_TEST_SUITE_P(
    Replies, StatusTable,
    ::testing::Values(
        StatusCase{"unauthorised", {401, "{\"msg\": \"no\"}"}, "UNKNOWN"},
        StatusCase{"forbidden_msg", {403, "{\"msg\": \"Wrong password\"}"}, "Wrong password"},
        StatusCase{"forbidden_msg_charset", {403, "{\"msg\": \"Zu viele\"}", "application/json; charset=utf-8"},
                   "Zu viele"},
        StatusCase{"forbidden_msg_type_in_capitals", {403, "{\"msg\": \"Gesperrt\"}", "Application/JSON ;charset=utf-8"},
                   "Gesperrt"},
        StatusCase{"forbidden_msg_not_text", {403, "{\"msg\": 7}"}, "UNKNOWN"},
        StatusCase{"forbidden_not_json", {403, "{\"msg\": \"x\"}", "text/html"}, "UNKNOWN"},
        StatusCase{"forbidden_broken_json", {403, "{\"msg\": "}, "UNKNOWN"},
        StatusCase{"not_found", {404, "{}"}, "UNKNOWN"},
        StatusCase{"server_error", {500, "oops", "text/plain"}, "NO RESPONSE FROM SERVER"},
        StatusCase{"unavailable", {503, "{}"}, "NO RESPONSE FROM SERVER"},
        StatusCase{"last_server_status", {599, "{}"}, "NO RESPONSE FROM SERVER"},
        StatusCase{"redirect", {302, "", "text/plain", {{"Location", "/elsewhere/"}}}, "UNKNOWN"},
        StatusCase{"list_not_json", {200, "{\"a\": \"b\"}", "text/plain"}, "UNKNOWN"},
        StatusCase{"list_an_array", {200, "[\"a\"]"}, "UNKNOWN"},
        StatusCase{"list_id_not_text", {200, "{\"Monday\": 5}"}, "UNKNOWN"}),
    [](const auto& info) { return std::string(info.param.label); });

// The media type is compared without regard to case, with blanks around it ignored and the part
// from the first semicolon on left out. So "application/json;" passes with an empty parameter
// part, "text/html; application/json" fails because JSON is named only after the semicolon, and
// "application / json" fails because blanks inside the type are not removed.
TEST(JsonContentType, MediaTypeComparedAsHttpDefinesIt) {
    const std::pair<const char*, bool> cases[] = {
        {"application/json", true},
        {"Application/JSON", true},
        {"application/json ;charset=utf-8", true},
        {"application/json; charset=utf-8", true},
        {"  APPLICATION/Json\t; q=\"a;b\"", true},
        {"application/json;", true},
        {"application/jsonp", false},
        {"application/problem+json", false},
        {"text/json", false},
        {"application / json", false},
        {"text/html; application/json", false},
        {"", false},
    };
    for (const auto& [type, json] : cases) EXPECT_EQ(is_json_content_type(type), json) << type;
}

TEST_F(ApiTest, NoReplyAtAllIsUnknown) {
    // Listening once and closing again yields a port number on which nothing listens, so the
    // connection is refused rather than left waiting.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 refused_port = closed.serverPort();
    closed.close();
    QTcpServer silent;  // accepts and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));

    const std::vector<std::pair<const char*, QString>> cases = {
        {"refused", QString("http://127.0.0.1:%1").arg(refused_port)},
        {"silent", QString("http://127.0.0.1:%1").arg(silent.serverPort())},
    };
    for (const auto& [label, base] : cases) {
        ScopedServerApiSettings settings({base, {}});
        QElapsedTimer timer;
        timer.start();
        RecordingCaller caller;
        ServerApi::send_list_backups(&caller);
        ASSERT_TRUE(wait_done(15000)) << label;
        EXPECT_EQ(popup().text, "UNKNOWN") << label;
        EXPECT_EQ(popup().ok_text, "ok") << label;
        EXPECT_FALSE(current()->resp_status()) << label;
        EXPECT_TRUE(caller.lists.empty()) << label;
        if (std::string(label) == "silent") {
            // The lower bound lies 100 ms under the 2000 ms transfer timeout to leave some slack
            // for the timers; a quicker end would mean that the request failed for another reason
            // than the timeout.
            EXPECT_GE(timer.elapsed(), 1900) << "the 2 s timeout ended it";
        }
    }
}

// ---- HTTPS -----------------------------------------------------------------------------------------

TEST_F(ApiTest, HttpsTrustsOnlyTheConfiguredAuthorities) {
    const auto& certs = TestCertificates::get();
    const QList<QSslCertificate> ca = QSslCertificate::fromPath(certs.ca_cert);
    ASSERT_EQ(ca.size(), 1);
    // The two servers differ in the authority behind their certificate. Both offer the same
    // well-formed list, so a different outcome comes from the certificate check and not from the
    // reply.
    LoopbackServer trusted(certs.server_cert, certs.server_key);
    LoopbackServer stranger(certs.stranger_cert, certs.stranger_key);
    for (LoopbackServer* server : {&trusted, &stranger})
        server->reply("GET", "/backups/list/", CannedReply{200, "{\"Monday\": \"b1\"}"});

    use_server(trusted, ca);
    RecordingCaller caller;
    ServerApi::send_list_backups(&caller);
    ASSERT_TRUE(wait_done());
    EXPECT_TRUE(popup().closed);
    ASSERT_EQ(caller.lists.size(), 1u);
    EXPECT_EQ(caller.lists[0], Json::parse(R"({"Monday": "b1"})"));

    use_server(stranger, ca);  // its CA is not among the trusted ones
    ServerApi::send_list_backups(&caller);
    ASSERT_TRUE(wait_done());
    EXPECT_EQ(popup().text, "UNKNOWN");
    EXPECT_EQ(caller.lists.size(), 1u);
    // The TLS handshake fails before HTTP starts, so the server must not have seen even the
    // request line or its headers.
    EXPECT_TRUE(stranger.requests().empty());

    use_server(trusted);  // the system's authorities do not know the test CA either
    ServerApi::send_list_backups(&caller);
    ASSERT_TRUE(wait_done());
    EXPECT_EQ(popup().text, "UNKNOWN");
    EXPECT_EQ(trusted.requests().size(), 1u);
}

// ---- wire format -----------------------------------------------------------------------------------

TEST_F(ApiTest, HeadersWithAndWithoutToken) {
    http.reply("GET", "/partners/list/", CannedReply{200, "{\"result\": {}}"});
    ServerApi::send_list_partners();
    ASSERT_TRUE(wait_done());
    log_in("anna", kToken);
    ServerApi::send_list_partners();
    ASSERT_TRUE(wait_done());

    const auto requests = http.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const RecordedRequest& r : requests) {
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.path, "/partners/list/");
        EXPECT_EQ(r.header("Content-type"), "application/json");
        EXPECT_EQ(r.header("User-Agent"), "Rytmovex_http");
    }
    // ElementsAre demands exactly these names in this order, so an extra header fails the test
    // just as a missing one does. The three account headers may appear only in the second request,
    // sent after log_in().
    EXPECT_THAT(requests[0].client_header_names(), ElementsAre("Content-type", "User-Agent"));
    EXPECT_THAT(requests[1].client_header_names(),
                ElementsAre("Content-type", "User-Agent", "device-uuid", "token", "username"));
    EXPECT_EQ(requests[1].header("token"), kToken);
    EXPECT_EQ(requests[1].header("username"), "anna");
    const std::string device = app->user_data->device_uuid->toString(QUuid::WithoutBraces).toStdString();
    EXPECT_EQ(requests[1].header("device-uuid"), device);
    EXPECT_EQ(device.size(), 36u);
}

TEST_F(ApiTest, EndpointsMethodsAndBodies) {
    http.reply("POST", "/backups/save/", CannedReply{201, "{}"});
    http.reply("GET", "/backups/get/b-17/", CannedReply{200, "{}"});
    http.reply("DELETE", "/backups/delete/", CannedReply{200, "{}"});
    ServerApi::send_save_backup(Json{{"backup", {{"songs", Json::array()}}}});
    ASSERT_TRUE(wait_done());
    EXPECT_EQ(popup().text, "Backup saved");
    EXPECT_EQ(popup().ok_text, "ok");
    RecordingCaller caller;
    ServerApi::send_get_backup("b-17", &caller);
    ASSERT_TRUE(wait_done());
    EXPECT_EQ(popup().text, "Cannot restore backup, something went wrong");  // the reply has no "backup"
    EXPECT_TRUE(caller.documents.empty());
    ServerApi::send_get_backup("../../login", &caller);  // stays one segment under backups/get
    ASSERT_TRUE(wait_done());
    ServerApi::send_delete_backup(Json{{"id", "b-17"}});
    ASSERT_TRUE(wait_done());
    EXPECT_EQ(popup().outcomes, 0);  // no success handler: the popup waits to be closed
    EXPECT_FALSE(popup().closed);

    const auto r = http.requests();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].method + " " + r[0].path + " " + r[0].body, R"(POST /backups/save/ {"backup": {"songs": []}})");
    EXPECT_EQ(r[1].method + " " + r[1].path, "GET /backups/get/b-17/");
    // The slashes of the id go out as %2F, so ../../login cannot climb out of backups/get. The
    // target is compared instead of the path, as the escapes are what matters here.
    EXPECT_EQ(r[2].target, "/backups/get/..%2F..%2Flogin/");
    EXPECT_EQ(r[3].method + " " + r[3].path + " " + r[3].body, R"(DELETE /backups/delete/ {"id": "b-17"})");
}

// Reads whole requests as raw bytes and answers each with an empty partner list (the test server
// of the library does not read the body of a GET).
class RawHttpServer : public QObject {
public:
    // No port is given, so the system picks a free one, which base_url() reads back. One
    // newConnection signal can stand for several waiting sockets, hence the loop.
    RawHttpServer() {
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
    }
    QString base_url() const { return QString("http://127.0.0.1:%1").arg(server.serverPort()); }
    std::vector<QByteArray> requests;

private:
    void read(QTcpSocket* socket) {
        // readyRead may deliver a request in pieces, so bytes are gathered per socket. A call that
        // finds the request incomplete returns, and the next one goes on from the same buffer.
        QByteArray& buffer = buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        static const QRegularExpression length("\r\ncontent-length: *(\\d+)", QRegularExpression::CaseInsensitiveOption);
        // The pattern begins with a line break, so it matches at the start of a header line and
        // not inside a value.
        const auto m = length.match(QString::fromLatin1(buffer.left(end + 2)));
        // With the blank line found at offset 120 and a Content-Length of 2, the request is
        // complete at 120 + 4 + 2 = 126 bytes. Without that header the body counts as empty and
        // the request ends with the blank line.
        const qsizetype total = end + 4 + (m.hasMatch() ? m.captured(1).toLongLong() : 0);
        if (buffer.size() < total) return;
        requests.push_back(buffer.left(total));
        // Content-Length 14 is the size of {"result": {}} and must follow a change to that text.
        // The connection closes after one reply, so a socket's buffer serves a single request.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 14\r\n"
                      "Connection: close\r\n\r\n{\"result\": {}}");
        socket->disconnectFromHost();
    }
    QTcpServer server;
    std::map<QTcpSocket*, QByteArray> buffers;
};

TEST_F(ApiTest, GetRequestsSendTheTextOfAnEmptyObject) {
    RawHttpServer raw;
    ScopedServerApiSettings settings({raw.base_url(), {}});
    ServerApi::send_list_partners();
    ASSERT_TRUE(wait_done());
    EXPECT_TRUE(popup().closed);
    ASSERT_EQ(raw.requests.size(), 1u);
    const QByteArray& request = raw.requests[0];
    EXPECT_TRUE(request.startsWith("GET /partners/list/ HTTP/1.1\r\n")) << request.toStdString();
    EXPECT_TRUE(request.endsWith("\r\n\r\n{}")) << request.toStdString();
    EXPECT_TRUE(request.contains("\r\nContent-type: application/json\r\n")) << request.toStdString();
    EXPECT_TRUE(request.contains("\r\nUser-Agent: Rytmovex_http\r\n")) << request.toStdString();
    EXPECT_FALSE(request.contains("Cookie")) << request.toStdString();
}

TEST_F(ApiTest, ListsReachTheCallerAndCloseThePopup) {
    // The keys are out of alphabetical order, so a container that sorts them would give Monday as
    // the first key below.
    http.reply("GET", "/backups/list/", CannedReply{200, R"({"Tuesday": "b2", "Monday": "b1"})"});
    http.reply("GET", "/partners/list/", CannedReply{200, R"({"result": {"Shop": {"langs": ["EN"]}}})"});
    http.reply("GET", "/backups/get/b1/", CannedReply{200, R"({"backup": {"songs": [], "playlists": []}})"});
    RecordingCaller caller;
    ServerApi::send_list_backups(&caller);
    ASSERT_TRUE(wait_done());
    EXPECT_TRUE(popup().closed);
    EXPECT_EQ(popup().outcomes, 0);
    ASSERT_EQ(caller.lists.size(), 1u);
    EXPECT_EQ(caller.lists[0].begin().key(), "Tuesday");  // server order kept
    ServerApi::send_list_partners(&caller);
    ASSERT_TRUE(wait_done());
    EXPECT_TRUE(popup().closed);
    EXPECT_EQ(caller.partner_list, Json::parse(R"({"Shop": {"langs": ["EN"]}})"));
    EXPECT_EQ(caller.shown, 1);
    ServerApi::send_get_backup("b1", &caller);
    ASSERT_TRUE(wait_done());
    EXPECT_EQ(popup().text, "Songs and playlists restored");
    ASSERT_EQ(caller.documents.size(), 1u);
    EXPECT_EQ(caller.documents[0], Json::parse(R"({"songs": [], "playlists": []})"));
}

TEST_F(ApiTest, OneNetworkManagerPerApplication) {
    // The manager is a child of the application and the requests are children of the manager, so
    // destroying the app takes them along. The timeout and redirect policy checked here are what
    // the silent-server and redirect cases rest on.
    QNetworkAccessManager& manager = ServerApi::network_manager();
    EXPECT_EQ(&ServerApi::network_manager(), &manager);
    EXPECT_EQ(manager.parent(), app.get());
    EXPECT_EQ(manager.transferTimeout(), 2000);
    EXPECT_EQ(manager.redirectPolicy(), QNetworkRequest::ManualRedirectPolicy);
    ServerApi::send_list_backups();
    ASSERT_TRUE(wait_done());
    EXPECT_EQ(current()->parent(), &manager);
}

// ---- login -----------------------------------------------------------------------------------------

TEST_F(ApiTest, LoginStoresTheServersOwnerAndToken) {
    http.reply("POST", "/login/", CannedReply{200, R"({"device": {"owner": "Anna K", "token": ")" +
                                                       std::string(kToken) + "\"}}"});
    RecordingCaller caller;
    ServerApi::send_onboard_device(Json{{"username", "anna"}, {"password", "pa\"ss"}}, &caller);
    ASSERT_TRUE(wait_done());
    const std::string device = app->user_data->device_uuid->toString(QUuid::WithoutBraces).toStdString();
    // device_uuid is added behind the caller's own fields, and the quote in the password is
    // escaped. The whole body is compared as text, so the order of the fields matters.
    EXPECT_EQ(http.requests().at(0).body,
              R"({"username": "anna", "password": "pa\"ss", "device_uuid": ")" + device + "\"}");
    EXPECT_EQ(popup().text, "Logged in as: Anna K");
    EXPECT_EQ(popup().ok_text, "ok");
    EXPECT_FALSE(popup().closed);  // stays until "ok"
    EXPECT_EQ(caller.dismissed, 1);
    ASSERT_TRUE(app->is_user_logged_in());
    // The server's spelling of the owner is stored, not the "anna" that was typed, and later
    // requests send it as their username header.
    EXPECT_EQ(UserQueries().get_data()->username, "Anna K");
    EXPECT_EQ(UserQueries().get_data()->token, QUuid::fromString(QString(kToken)));
}

TEST_F(ApiTest, LoginRepliesThatStoreNothing) {
    // Each reply lacks something a login needs: a device object, an owner that is non-empty text,
    // a token that parses as a UUID, a JSON type or a success status. An owner is also turned down
    // when it could not go out unchanged as a header value: characters past Latin-1, control
    // characters, blanks at the ends. A no-break space counts as a blank there although it is
    // within Latin-1.
    const std::vector<std::pair<const char*, CannedReply>> cases = {
        {"no device", {200, R"({"owner": "a", "token": "0f8fad5b-d9cb-469f-a165-70867728950e"})"}},
        {"empty owner", {200, R"({"device": {"owner": "", "token": "0f8fad5b-d9cb-469f-a165-70867728950e"}})"}},
        {"owner not text", {200, R"({"device": {"owner": 5, "token": "0f8fad5b-d9cb-469f-a165-70867728950e"}})"}},
        {"no owner", {200, R"({"device": {"token": "0f8fad5b-d9cb-469f-a165-70867728950e"}})"}},
        {"token not a uuid", {200, R"({"device": {"owner": "a", "token": "secret"}})"}},
        {"token not text", {200, R"({"device": {"owner": "a", "token": 12}})"}},
        {"device not an object", {200, R"({"device": "a"})"}},
        {"not json", {200, R"({"device": {"owner": "a", "token": "0f8fad5b-d9cb-469f-a165-70867728950e"}})",
                      "text/plain"}},
        {"refused", {403, R"({"msg": "Wrong password"})"}},
        // Owners that no later request could send as its "username" header.
        {"owner outside latin-1", {200, R"({"device": {"owner": "Łukasz", "token": "0f8fad5b-d9cb-469f-a165-70867728950e"}})"}},
        {"owner in han", {200, R"({"device": {"owner": "王小明", "token": "0f8fad5b-d9cb-469f-a165-70867728950e"}})"}},
        {"owner with a line break",
         {200, R"({"device": {"owner": "anna\r\nX-Injected: 1", "token": "0f8fad5b-d9cb-469f-a165-70867728950e"}})"}},
        {"owner with nul", {200, R"({"device": {"owner": "a\u0000b", "token": "0f8fad5b-d9cb-469f-a165-70867728950e"}})"}},
        // Owners a server would strip or refuse in the header: control characters, blanks at the ends.
        {"owner with a control character", {200, R"({"device": {"owner": "a\u0001b", "token": "0f8fad5b-d9cb-469f-a165-70867728950e"}})"}},
        {"owner with a tab", {200, R"({"device": {"owner": "a\tb", "token": "0f8fad5b-d9cb-469f-a165-70867728950e"}})"}},
        {"owner with del", {200, R"({"device": {"owner": "a\u007fb", "token": "0f8fad5b-d9cb-469f-a165-70867728950e"}})"}},
        {"owner with a c1 control", {200, R"({"device": {"owner": "a\u0085b", "token": "0f8fad5b-d9cb-469f-a165-70867728950e"}})"}},
        {"owner with a leading blank", {200, R"({"device": {"owner": " anna", "token": "0f8fad5b-d9cb-469f-a165-70867728950e"}})"}},
        {"owner with a trailing blank", {200, R"({"device": {"owner": "anna ", "token": "0f8fad5b-d9cb-469f-a165-70867728950e"}})"}},
        {"owner with a trailing no-break space", {200, R"({"device": {"owner": "anna\u00a0", "token": "0f8fad5b-d9cb-469f-a165-70867728950e"}})"}},
        {"owner of blanks", {200, R"({"device": {"owner": "   ", "token": "0f8fad5b-d9cb-469f-a165-70867728950e"}})"}},
    };
    for (const auto& [label, reply] : cases) {
        http.reply("POST", "/login/", reply);
        RecordingCaller caller;
        ServerApi::send_onboard_device(Json{{"username", "a"}, {"password", "b"}}, &caller);
        ASSERT_TRUE(wait_done()) << label;
        EXPECT_EQ(popup().text, std::string(label) == "refused" ? "Wrong password" : "UNKNOWN") << label;
        EXPECT_EQ(caller.dismissed, 0) << label;
        // Looks at the application's state and at the stored record: a rejected reply must leave
        // neither a token nor a username behind, not even the half of the pair that was valid.
        EXPECT_FALSE(app->is_user_logged_in()) << label;
        EXPECT_FALSE(UserQueries().get_data()->token) << label;
        EXPECT_FALSE(UserQueries().get_data()->username) << label;
    }
    http.reply("GET", "/backups/list/", CannedReply{200, "{}"});
    ServerApi::send_list_backups();  // nothing stored locks the account
    ASSERT_TRUE(wait_done());
    EXPECT_TRUE(popup().closed);
}

TEST_F(ApiTest, LoginOwnerInLatin1IsStoredAndSentAsItsBytes) {
    http.reply("POST", "/login/",
               CannedReply{200, R"({"device": {"owner": "Zoë", "token": ")" + std::string(kToken) + "\"}}"});
    http.reply("GET", "/backups/list/", CannedReply{200, "{}"});
    ServerApi::send_onboard_device(Json{{"username", "zoe"}, {"password", "b"}});
    ASSERT_TRUE(wait_done());
    EXPECT_EQ(popup().text, "Logged in as: Zoë");
    ServerApi::send_list_backups();
    ASSERT_TRUE(wait_done());
    // Latin-1 holds ë in the single byte EB, whereas UTF-8 takes two, C3 AB. The comparison is
    // between bytes, so a UTF-8 header would fail it.
    EXPECT_EQ(http.requests().back().header("username"), "Zo\xEB");
}

TEST_F(ApiTest, LoginTheDatabaseRefusesIsNotReportedAsSuccess) {
    // The trigger makes SQLite abort an UPDATE of the user table, so the server accepts the login
    // but storing it fails. Success may be reported, and the caller dismissed, only after the
    // write went through.
    sql("CREATE TRIGGER refuse BEFORE UPDATE ON \"user\" BEGIN SELECT RAISE(ABORT, 'refused'); END");
    http.reply("POST", "/login/", CannedReply{200, R"({"device": {"owner": "a", "token": ")" + std::string(kToken) +
                                                       "\"}}"});
    RecordingCaller caller;
    ServerApi::send_onboard_device(Json{{"username", "a"}, {"password", "b"}}, &caller);
    ASSERT_TRUE(wait_done());
    EXPECT_EQ(popup().text, "UNKNOWN");
    EXPECT_EQ(caller.dismissed, 0);
    EXPECT_FALSE(app->is_user_logged_in());
}

TEST_F(ApiTest, LoginWithoutAccountRecordSendsNothing) {
    // The device id sent with a login comes from this record, so without it the call ends before a
    // request object exists. The popup is already set when the call returns, hence no wait_done().
    app->user_data.reset();
    ServerApi::send_onboard_device(Json{{"username", "a"}, {"password", "b"}});
    EXPECT_EQ(popup().text, "UNKNOWN");
    EXPECT_EQ(current(), nullptr);
    // Gives a request that was queued after all the chance to go out, so that the empty list below
    // means something.
    process_events();
    EXPECT_TRUE(http.requests().empty());
}

TEST_F(ApiTest, DebugLinesNeverShowPasswordOrToken) {
    // Logged in first so that the token is among the headers printed; the login request itself
    // brings the password in its body.
    log_in("anna", kToken);
    http.reply("POST", "/login/", CannedReply{403, R"({"msg": "no"})"});
    StdoutCapture out;
    ServerApi::send_onboard_device(Json{{"username", "anna"}, {"password", "hunter2"}});
    ASSERT_TRUE(wait_done());
    const std::string text = out.text();
    const std::string device = app->user_data->device_uuid->toString(QUuid::WithoutBraces).toStdString();
    const std::string base = http.base_url().toStdString();
    // Password and token are masked with *** while their keys stay in the output; the username and
    // the device id are printed as they are. The block is matched as one string, so the order of
    // the lines counts.
    EXPECT_THAT(text, HasSubstr("url " + base + "/login/\n"
                                "body {\"username\": \"anna\", \"password\": \"***\", \"device_uuid\": \"" + device +
                                "\"}\n"
                                "method POST\n"
                                "headers {'Content-type': 'application/json', 'device-uuid': '" + device +
                                "', 'token': '***', 'username': 'anna'}\n"
                                "verify_ssl True\n"));
    EXPECT_THAT(text, Not(HasSubstr("hunter2")));
    EXPECT_THAT(text, Not(HasSubstr("0f8fad5b")));
}

TEST_F(ApiTest, HeaderValuesThatCannotBeSentEndTheRequestBeforeSending) {
    // The first name holds a line break, which would end the header line and start another; the
    // second has Ł, which Latin-1 lacks. The client itself stops both, so the popup is set on
    // return and there is no request object.
    for (const QString& name : {QStringLiteral("an\r\nX-Injected: 1"), QStringLiteral("Łukasz")}) {
        log_in(name, kToken);
        ServerApi::send_list_backups();
        EXPECT_EQ(popup().text, "UNKNOWN");
        EXPECT_EQ(current(), nullptr);
    }
    process_events();
    EXPECT_TRUE(http.requests().empty());
}

// ---- hostile replies -------------------------------------------------------------------------------

// A reply nesting deeper than the limit is taken as no JSON, on every endpoint and with any status;
// one nesting exactly as deep as the limit is read. The program goes on either way.
struct DeepCase {
    const char* label;
    void (*send)(QObject* caller);
    const char* method;
    const char* path;
    int status;
    std::string before, after;  // the reply: before, the nested arrays, after
    std::size_t around;         // the levels that before and after open
    const char* at_limit;       // the popup's text for a reply JSON_DEPTH_LIMIT levels deep
    const char* past_limit;     // the popup's text for one level more, and for 100,000
    bool caller_at_limit;       // whether the caller is given the reply JSON_DEPTH_LIMIT levels deep
};
// googletest finds this by argument-dependent lookup and prints the label; by default it would
// dump the bytes of the struct.
void PrintTo(const DeepCase& c, std::ostream* os) { *os << c.label; }

// Stops after "x": so that the nested arrays can follow; the table closes it with }}. Owner and
// token are acceptable, so the nesting depth alone decides whether the login is taken.
const std::string kLoginDevice = R"({"device": {"owner": "anna", "token": "0f8fad5b-d9cb-469f-a165-70867728950e", "x": )";

class DeepReplies : public ApiTest, public ::testing::WithParamInterface<DeepCase> {};

TEST_P(DeepReplies, PastTheLimitAreNoJsonAndTheProgramGoesOn) {
    const DeepCase& c = GetParam();
    const auto& certs = TestCertificates::get();
    LoopbackServer https(certs.server_cert, certs.server_key);
    use_server(https, QSslCertificate::fromPath(certs.ca_cert));
    // The depth is that of the whole reply, including the levels opened by before: login opens 2
    // itself, so a depth of JSON_DEPTH_LIMIT + 1 takes JSON_DEPTH_LIMIT - 1 arrays. The accepted
    // depth comes last, which also shows that the client still works after the two refused ones.
    const std::pair<std::size_t, const char*> depths[] = {
        {JSON_DEPTH_LIMIT + 1, c.past_limit}, {100000, c.past_limit}, {JSON_DEPTH_LIMIT, c.at_limit}};
    for (const auto& [depth, text] : depths) {
        // The connection closes after each reply: the server leaves a GET's body unread.
        https.reply(c.method, c.path, CannedReply{c.status, c.before + nested_arrays(depth - c.around) + c.after,
                                                  "application/json", {{"Connection", "close"}}});
        RecordingCaller caller;
        c.send(&caller);
        ASSERT_TRUE(wait_done()) << depth;
        EXPECT_EQ(popup().text, text) << depth;
        // The sum leaves out set_partner_list(), since show_elements() is counted for partners.
        // The caller may be reached in one case only: at the limit, and where the row says so.
        EXPECT_EQ(caller.shown + caller.lists.size() + caller.documents.size() + caller.dismissed > 0,
                  depth == JSON_DEPTH_LIMIT && c.caller_at_limit)
            << depth;
        UserQueries().logout();
        app->_init_online_account();
    }
    EXPECT_EQ(https.requests().size(), 3u);
}

// The texts show where the body matters. A list of backups fails even at the limit, because the
// array under Monday is not a text id. For saving and deleting the depth changes nothing, and a
// 503 is decided by its status. "Plase wait" is expected where no other text replaces it, and is
// compared letter for letter, spelling included.
INSTANTIATE_TEST_SUITE_P(
    Endpoints, DeepReplies,
    ::testing::Values(
        DeepCase{"login", [](QObject* c) { ServerApi::send_onboard_device(Json{{"username", "a"}, {"password", "b"}}, c); },
                 "POST", "/login/", 200, kLoginDevice, "}}", 2, "Logged in as: anna", "UNKNOWN", true},
        DeepCase{"login_refused", [](QObject* c) { ServerApi::send_onboard_device(Json{{"username", "a"}, {"password", "b"}}, c); },
                 "POST", "/login/", 403, R"({"msg": "Wrong password", "x": )", "}", 1, "Wrong password", "UNKNOWN", false},
        DeepCase{"list_backups", [](QObject* c) { ServerApi::send_list_backups(c); }, "GET", "/backups/list/", 200,
                 R"({"Monday": )", "}", 1, "UNKNOWN", "UNKNOWN", false},
        DeepCase{"get_backup", [](QObject* c) { ServerApi::send_get_backup("b1", c); }, "GET", "/backups/get/b1/", 200,
                 R"({"backup": {"songs": [], "playlists": [], "settings": )", "}}", 2, "Songs and playlists restored",
                 "Cannot restore backup, something went wrong", true},
        DeepCase{"save_backup", [](QObject* c) { ServerApi::send_save_backup(Json{{"backup", Json::object()}}, c); },
                 "POST", "/backups/save/", 201, R"({"x": )", "}", 1, "Backup saved", "Backup saved", false},
        DeepCase{"list_partners", [](QObject* c) { ServerApi::send_list_partners(c); }, "GET", "/partners/list/", 200,
                 R"({"result": {"p": )", "}}", 2, "Plase wait", "UNKNOWN", true},
        DeepCase{"partners_unavailable", [](QObject* c) { ServerApi::send_list_partners(c); }, "GET", "/partners/list/",
                 503, R"({"result": {"p": )", "}}", 2, "NO RESPONSE FROM SERVER", "NO RESPONSE FROM SERVER", false},
        DeepCase{"delete_backup", [](QObject*) { ServerApi::send_delete_backup(Json{{"id", "b1"}}); }, "DELETE",
                 "/backups/delete/", 200, R"({"x": )", "}", 1, "Plase wait", "Plase wait", false}),
    [](const auto& info) { return std::string(info.param.label); });

// A reply is read up to ServerApi::MAX_REPLY_BYTES as it arrives; a longer one is aborted once it
// passes the cap, announced or not, compressed or not, and ends as a request without a reply.
TEST_F(ApiTest, RepliesPastTheSizeCapAreAbortedAsTheyArrive) {
    const std::size_t cap = ServerApi::MAX_REPLY_BYTES;
    struct Case {
        const char* label;
        // Length of the body before compression, which is also what streamed_bytes() counts.
        std::size_t length;
        bool chunked;
        const char* type;  // the loopback server compresses text/plain for a client that accepts it
        std::string text;
    };
    // Exactly cap bytes are accepted and cap + 1 are not. The compressed rows show that the cap
    // applies to the decompressed size: a run of blanks shrinks to far less than the cap on the
    // wire, yet 4 * cap of them is refused.
    const Case cases[] = {
        {"at_the_cap", cap, false, "application/octet-stream", "Backup saved"},
        {"compressed_at_the_cap", cap, true, "text/plain", "Backup saved"},
        {"announced_past_the_cap", cap + 1, false, "application/octet-stream", "UNKNOWN"},
        {"chunked_past_the_cap", 4 * cap, true, "application/octet-stream", "UNKNOWN"},
        {"compressed_past_the_cap", 4 * cap, true, "text/plain", "UNKNOWN"},
    };
    for (const Case& c : cases) {
        CannedReply reply{200, std::string(64 * 1024, ' '), c.type};
        reply.streamed_length = c.length;
        reply.chunked = c.chunked;
        http.reply("POST", "/backups/save/", reply);
        const std::size_t before = http.streamed_bytes();
        ServerApi::send_save_backup(Json{{"backup", Json::object()}});
        ASSERT_TRUE(wait_done(120000)) << c.label;
        EXPECT_EQ(popup().text, QString::fromStdString(c.text)) << c.label;
        const std::size_t taken = http.streamed_bytes() - before;
        if (c.text == "Backup saved") {
            EXPECT_EQ(taken, cap) << c.label;
        } else {
            EXPECT_FALSE(current()->resp_status()) << c.label;
            // Past the cap the network thread has read no more than its read-ahead and the socket's
            // buffers: the body is read well short of its end.
            if (std::string(c.type) != "text/plain") EXPECT_LT(taken, c.length * 3 / 4) << c.label << ": the rest was not read";
        }
    }
}

// The read-ahead holds from the start of the exchange: while the main thread is busy, the network
// thread stops reading a long body after about READ_AHEAD_BYTES and the socket's buffers. It read
// the whole body when the size was passed on with the headers, which need the main thread.
TEST_F(ApiTest, ABusyMainThreadDoesNotLetTheNetworkThreadReadAhead) {
    CannedReply reply{200, std::string(64 * 1024, ' '), "application/octet-stream"};
    reply.streamed_length = 4 * ServerApi::MAX_REPLY_BYTES;
    // Chunked, so no length is announced and the client cannot turn the reply down on its headers
    // alone.
    reply.chunked = true;
    reply.delay = std::chrono::milliseconds(200);  // the headers come while the main thread is busy
    http.reply("POST", "/backups/save/", reply);
    const std::size_t before = http.streamed_bytes();
    const std::size_t sent = http.requests().size();
    ServerApi::send_save_backup(Json{{"backup", Json::object()}});
    // Runs the event loop just until the server has the request; from then on the main thread
    // handles nothing until the sleep ends.
    ASSERT_TRUE(wait_until([&] { return http.requests().size() > sent; }));
    // A plain sleep runs no event loop. The reply starts after 200 ms, which leaves the network
    // thread about 500 ms in which it could read on by itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_LT(http.streamed_bytes() - before, std::size_t(ServerApi::MAX_REPLY_BYTES / 2));
    // With the event loop running again the transfer goes on, passes the cap and ends without a
    // reply.
    ASSERT_TRUE(wait_done(120000));
    EXPECT_EQ(popup().text, "UNKNOWN");
}

// A success status whose body could not be read (here: it does not decompress) is no reply.
TEST_F(ApiTest, ASuccessWhoseBodyCannotBeReadIsNoReply) {
    // Status 201 alone would give "Backup saved". The header announces gzip but the body is plain
    // text, so decoding fails, and that failure must win over the status.
    http.reply("POST", "/backups/save/",
               CannedReply{201, "no gzip at all", "application/octet-stream", {{"Content-Encoding", "gzip"}}});
    ServerApi::send_save_backup(Json{{"backup", Json::object()}});
    ASSERT_TRUE(wait_done());
    EXPECT_EQ(popup().text, "UNKNOWN");
    EXPECT_FALSE(current()->resp_status());
}

// ---- abort -------------------------------------------------------------------------------------------

TEST_F(ApiTest, AbortMeansNoHandlerRuns) {
    CannedReply login{200, R"({"device": {"owner": "a", "token": ")" + std::string(kToken) + "\"}}"};
    // The delay keeps the request open long enough for the button to be pressed between its
    // arrival at the server and the reply.
    login.delay = std::chrono::milliseconds(300);
    http.reply("POST", "/login/", login);
    RecordingCaller caller;
    ServerApi::send_onboard_device(Json{{"username", "a"}, {"password", "b"}}, &caller);
    ASSERT_TRUE(wait_until([&] { return http.requests().size() == 1; }));
    // A QPointer turns null when the reply is deleted, so the wait below can ask about it without
    // touching freed memory.
    QPointer<QNetworkReply> reply;
    for (QNetworkReply* r : ServerApi::network_manager().findChildren<QNetworkReply*>())
        if (r->url().path() == "/login/" && !r->isFinished()) reply = r;
    ASSERT_NE(reply, nullptr);
    popup().press_button();
    EXPECT_TRUE(current()->is_cancelled());
    // Done with: aborted at once, or (were it not) finished once the reply has come and been handled.
    ASSERT_TRUE(wait_until([&] { return !reply || reply->isFinished(); }, 5000));
    process_events();
    EXPECT_EQ(popup().outcomes, 0);
    EXPECT_EQ(caller.dismissed, 0);
    EXPECT_FALSE(app->is_user_logged_in());
    EXPECT_FALSE(UserQueries().get_data()->token);
}

TEST_F(ApiTest, CancelAfterTheOutcomeChangesNothing) {
    http.reply("POST", "/backups/save/", CannedReply{200, "{}"});
    ServerApi::send_save_backup(Json{{"backup", Json::object()}});
    ASSERT_TRUE(wait_done());
    // The request has finished, so this press must change neither the cancelled flag nor the text,
    // and current_request goes on pointing to the same request.
    popup().press_button();
    EXPECT_FALSE(current()->is_cancelled());
    EXPECT_EQ(popup().text, "Backup saved");
    EXPECT_EQ(app->current_request.data(), current());  // still the latest request
}

// ---- network check ---------------------------------------------------------------------------------

TEST_F(ApiTest, NoNetworkOnAndroidSendsNothing) {
    using State = test::FakeAndroidNetwork::State;
    test::FakeAndroidNetwork network(State::connected);
    app->device = "android";
    ServerApi::send_list_backups();
    ASSERT_TRUE(wait_done());
    // Kept for the comparison below: a send stopped by the network check must not replace the
    // latest request.
    QObject* const sent = app->current_request.data();
    EXPECT_EQ(network.services_asked.size(), 1u);

    // A query that fails is treated like no network. The popup is set when the call returns, so no
    // wait is needed, and it has no request attached.
    for (const State state : {State::no_network, State::query_fails}) {
        network.state = state;
        ServerApi::send_list_backups();
        EXPECT_EQ(popup().text, "No network connection");
        EXPECT_EQ(popup().ok_text, "ok");
        EXPECT_FALSE(popup().loader);
        EXPECT_EQ(popup().request, nullptr);
        EXPECT_EQ(app->current_request.data(), sent);
    }
    process_events();
    EXPECT_EQ(http.requests().size(), 1u);

    // Emptied so that the check below sees this send alone. With device "linux" the network
    // service is not asked, even though the fake is still set to fail the query.
    network.services_asked.clear();
    app->device = "linux";
    ServerApi::send_list_backups();
    EXPECT_TRUE(network.services_asked.empty());
    // The linux request does go out, so it is brought to its end before the fake and the fixture
    // are destroyed.
    ASSERT_TRUE(wait_done());
}

}  // namespace
}  // namespace rvx::test
