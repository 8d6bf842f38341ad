/*
 * Sends the program's web requests and turns each outcome into popup text and, on success, a call
 * on the object that asked. The send_ functions choose endpoint and body; send_request checks the
 * network, builds headers and TLS settings, starts the transfer and wraps it in an ApiRequest.
 * That object gathers the body in pieces, sums up the finished transfer as an ApiResult and runs
 * one handler. All requests share the settings, one network manager and the application's
 * current_request slot. A finished request that is still current lives on until make_current
 * replaces it; one replaced while running deletes itself when it ends.
 */
#include "appcode/api.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QUrl>
#include <QUuid>
#include <exception>
#include <stdexcept>

#include "appcode/models.h"
#include "appcode/queries/user.h"
#include "appcode/utils/decorators.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/misc.h"
#include "appcode/utils/network/network.h"
#include "appcode/utils/text_forms.h"
#include "kivy_translate/kvtranslate.h"

namespace rvx {

namespace {

// Throws instead of returning null, so callers can use the reference unchecked. Inside a reply
// handler the exception is caught by on_finished and becomes popup text; in a send_ function it
// reaches the caller.
MainApp& running_app() {
    MainApp* app = MainApp::get_running_app();
    if (!app) throw std::logic_error("web request without a running application");
    return *app;
}

// A null popup and one of another type take the same path, since dynamic_cast yields null for
// both: the text then goes to the debug output.
void show_in_popup(QObject* popup, const QString& text) {
    if (auto* view = dynamic_cast<WaitingPopupView*>(popup)) {
        view->show_outcome(text, Trans::_("ok"));
    } else {
        debug_print("request outcome:", text);
    }
}

// A popup that tells at once why nothing was sent.
void popup_without_request(MainApp& app, const QString& text) { show_in_popup(app.open_waiting_popup(nullptr), text); }

// QUuid writes braces around its text by default; the headers and the login body carry the form
// without them.
std::string canonical_uuid(const QUuid& uuid) { return uuid.toString(QUuid::WithoutBraces).toStdString(); }

// A header value as the wire carries it: ISO-8859-1 without control characters (C0, DEL, C1)
// and without a blank at either end, which servers strip or refuse; nullopt when it cannot be.
std::optional<QByteArray> header_bytes(const std::string& utf8) {
    // The check runs over UTF-16 units, so a character outside the basic plane arrives as two
    // surrogates, both above 0xFF, and is refused. "é" (U+00E9) becomes the single byte E9, while
    // "ł" (U+0142) gives nullopt.
    const QString text = QString::fromStdString(utf8);
    QByteArray out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u > 0xFF || u < 0x20 || (u >= 0x7F && u <= 0x9F)) return std::nullopt;
        out.append(static_cast<char>(u));
    }
    // 0xA0 is the no-break space of ISO-8859-1, counted as a blank like the ordinary one. An empty
    // value passes, which _prepare_user_data relies on for absent fields.
    const auto blank = [](char c) { return c == ' ' || c == '\xA0'; };
    if (!out.isEmpty() && (blank(out.front()) || blank(out.back()))) return std::nullopt;
    return out;
}

// The debug form of a body: the JSON text with a "password" member shown as "***".
std::string masked_body(const Json& body) {
    if (!body.is_object() || !body.contains("password")) return api_json_text(body);
    // The mask goes into a copy, because the caller still has to send the real body.
    Json copy = body;
    copy["password"] = "***";
    return api_json_text(copy);
}

// Takes the list by value: the masking stays in this copy and the headers that are sent keep their
// token.
ServerApi::Headers masked_headers(ServerApi::Headers headers) {
    for (auto& [name, value] : headers)
        if (name == "token") value = "***";
    return headers;
}

// The backup id as one path segment: nothing in it can lead to another address.
QString path_segment(const QString& id) {
    // A slash in the id is encoded too, so "a/b" becomes "a%2Fb" and stays one segment.
    // toPercentEncoding leaves dots as they are, and a segment of one or two dots means a step in
    // the path, so these two are rewritten by hand: ".." becomes "%2E%2E".
    QString segment = QString::fromLatin1(QUrl::toPercentEncoding(id));
    if (segment == "." || segment == "..") segment.replace(".", "%2E");
    return segment;
}

// Replaces the current request; a finished one that is no longer current goes.
void make_current(MainApp& app, ApiRequest* request) {
    // A request still running is left alone here. When it ends, on_finished sees that it is no
    // longer current and deletes it, so deleting it now would lose its outcome.
    if (auto* old = qobject_cast<ApiRequest*>(app.current_request.data()); old && old != request && old->is_done())
        old->deleteLater();
    app.current_request = request;
}

QPointer<QNetworkAccessManager>& manager_slot() {
    // The manager is a child of the application and dies with it. QPointer then turns null, so a
    // later application gets a new manager instead of a dangling pointer.
    static QPointer<QNetworkAccessManager> manager;
    return manager;
}

}  // namespace

// ---- ServerApi ----------------------------------------------------------------------------------

bool is_json_content_type(const QByteArray& content_type) {
    // For "Application/JSON; charset=utf-8" the semicolon is at 16 and the first 16 characters are
    // compared. Without a semicolon indexOf gives -1 and the whole value is used.
    const qsizetype end = content_type.indexOf(';');
    const QByteArray media_type = (end < 0 ? content_type : content_type.left(end)).trimmed();
    return media_type.compare("application/json", Qt::CaseInsensitive) == 0;
}

// Returned by reference so that ScopedServerApiSettings can swap the contents and put them back. A
// change affects requests sent after it, as send_request reads the settings anew each time.
ServerApiSettings& ServerApi::settings() {
    static ServerApiSettings current{BASE_URL_PROD, {}};
    return current;
}

// DEV wins over settings installed by ScopedServerApiSettings as well.
QString ServerApi::base_url() { return DEV ? BASE_URL_DEV : settings().base_url; }

QNetworkAccessManager& ServerApi::network_manager() {
    MainApp& app = running_app();
    QPointer<QNetworkAccessManager>& manager = manager_slot();
    // The parent test covers a second application started while the first one's manager still
    // exists: each gets a manager that it owns.
    if (!manager || manager->parent() != &app) {
        manager = new QNetworkAccessManager(&app);
        // Qt takes milliseconds, so 2 seconds become 2000. The limit is on time without any bytes
        // moving, not on the whole transfer, so a large backup may take longer.
        manager->setTransferTimeout(TIMEOUT * 1000);
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return *manager;
}

// The three account headers go together or not at all, and the token decides. A missing device id
// or username is sent as an empty value.
ServerApi::Headers ServerApi::_prepare_user_data(Headers headers, const User* user_data) {
    if (!user_data || !user_data->token) return headers;
    headers.emplace_back("device-uuid", user_data->device_uuid ? canonical_uuid(*user_data->device_uuid) : "");
    headers.emplace_back("token", canonical_uuid(*user_data->token));
    headers.emplace_back("username", user_data->username ? user_data->username->toStdString() : "");
    return headers;
}

ApiRequest* ServerApi::send_request(const QString& endpoint, const QByteArray& method, const Json& body,
                                    Handler success_callback, QObject* caller) {
    MainApp& app = running_app();
    // Each early return opens its own popup with no request behind it, so the user sees the reason
    // although no handler will ever run.
    if (!is_network_enabled(app.device)) {
        popup_without_request(app, Trans::_("No network connection"));
        return nullptr;
    }
    const Headers headers = _prepare_user_data({{"Content-type", "application/json"}}, app.user_data.get());
    // The body text accompanies every method, GET included; the list and get operations pass an
    // empty object.
    const std::string body_text = api_json_text(body);
    // Both slashes are added here: the endpoint "backups/list" ends up as "/backups/list/" after
    // the base address.
    const QString address = base_url() + "/" + endpoint + "/";

    debug_print("url", address);
    debug_print("body", masked_body(body));
    debug_print("method", method.toStdString());
    debug_print("headers", quoted_pairs(masked_headers(headers)));
    debug_print("verify_ssl", true);

    QNetworkRequest request{QUrl(address)};
    // Every header is checked before the transfer starts, so one bad value, such as a username
    // with a letter outside ISO-8859-1, stops the request with nothing sent.
    for (const auto& [name, value] : headers) {
        const auto bytes = header_bytes(value);
        if (!bytes) {
            debug_print("header cannot be sent:", name);
            popup_without_request(app, QStringLiteral("UNKNOWN"));
            return nullptr;
        }
        request.setRawHeader(QByteArray::fromStdString(name), *bytes);
    }
    request.setHeader(QNetworkRequest::UserAgentHeader, USER_AGENT);
    request.setTransferTimeout(TIMEOUT * 1000);
    // Qt refuses a compressed body past 10 MiB that grew more than 40-fold, which a large backup
    // may; the one limit on a body is MAX_REPLY_BYTES, counted after decompression.
    request.setDecompressedSafetyCheckThreshold(MAX_REPLY_BYTES);
    // A redirect ends the exchange as an ordinary reply. Its 3xx status lies outside 100-299, so
    // it goes to the error handler, and the account headers are not carried to another address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Stored cookies are neither sent nor updated; the account is identified by the headers alone.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Works on a copy of the default configuration, so other connections keep theirs. An empty
    // certificate list leaves the default authorities in force.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!settings().ca_certificates.isEmpty()) tls.setCaCertificates(settings().ca_certificates);
    // A server certificate that fails verification ends the transfer with an error below 200,
    // which on_finished treats as no reply.
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);

    QNetworkAccessManager& manager = network_manager();
    QNetworkReply* reply = manager.sendCustomRequest(request, method, QByteArray::fromStdString(body_text));
    // The request must exist before the popup, which is opened for it. It becomes current last,
    // once its popup is set.
    auto* sent = new ApiRequest(reply, success_callback, caller, &manager);
    sent->set_waiting_popup(app.open_waiting_popup(sent));
    make_current(app, sent);
    return sent;
}

// Takes the body by value because the device id is added to it. Without an account record holding
// that id no login is sent.
void ServerApi::send_onboard_device(Json body, QObject* caller) {
    MainApp& app = running_app();
    if (!app.user_data || !app.user_data->device_uuid) {
        debug_print("no account record to log in with");
        popup_without_request(app, QStringLiteral("UNKNOWN"));
        return;
    }
    // Indexing an array or a text by member name would throw, so anything but an object is
    // replaced by an empty one.
    if (!body.is_object()) body = Json::object();
    body["device_uuid"] = canonical_uuid(*app.user_data->device_uuid);
    send_request("login", "POST", body, &ServerApi::success_logged_in, caller);
}

void ServerApi::send_list_backups(QObject* caller) {
    send_request("backups/list", "GET", Json::object(), &ServerApi::success_list_backups, caller);
}

void ServerApi::send_get_backup(const QString& backup_uuid, QObject* caller) {
    send_request("backups/get/" + path_segment(backup_uuid), "GET", Json::object(), &ServerApi::success_get_backup,
                 caller);
}

void ServerApi::send_save_backup(const Json& body, QObject* caller) {
    send_request("backups/save", "POST", body, &ServerApi::success_save_backup, caller);
}

void ServerApi::send_list_partners(QObject* caller) {
    send_request("partners/list", "GET", Json::object(), &ServerApi::success_list_partners, caller);
}

// Passes no success handler, so on_finished calls nothing for a 100-299 reply; a failure is still
// written to the popup.
void ServerApi::send_delete_backup(const Json& body) { send_request("backups/delete", "DELETE", body); }

// Works in three steps: validate the whole reply, store owner and token, then reload the account
// and judge the login by what the reload shows. A reply that fails validation leaves the stored
// account untouched.
void ServerApi::success_logged_in(ApiRequest& request, const ApiResult& result) {
    // Only a complete login is stored: a text owner that is not empty and can be sent as the
    // "username" header of every later request, and a token that is a UUID.
    const Json* device = result.is_json && result.json.is_object() && result.json.contains("device")
                             ? &result.json.at("device")
                             : nullptr;
    std::optional<QString> owner;
    std::optional<QUuid> token;
    if (device && device->is_object()) {
        const auto name = device->find("owner");
        if (name != device->end() && name->is_string() && !name->get_ref<const std::string&>().empty())
            owner = QString::fromStdString(name->get<std::string>());
        const auto text = device->find("token");
        if (text != device->end() && text->is_string()) {
            // fromString gives a null UUID for text it cannot parse, so the null test is what
            // rejects a malformed token.
            const QUuid parsed = QUuid::fromString(QString::fromStdString(text->get<std::string>()));
            if (!parsed.isNull()) token = parsed;
        }
    }
    if (!owner || !token) {
        debug_print("login reply without owner or token");
        request.show_outcome(QStringLiteral("UNKNOWN"));
        return;
    }
    if (!header_bytes(owner->toStdString())) {
        debug_print("login owner cannot be sent as a header");
        request.show_outcome(QStringLiteral("UNKNOWN"));
        return;
    }
    MainApp& app = running_app();
    // A failed write is only logged, because the check after the reload catches it: the record
    // then lacks the new token.
    try {
        UserQueries().update_token(*owner, *token);
    } catch (const std::exception& e) {
        debug_print("login not stored:", e.what());
    }
    app._init_online_account();
    // The login test comes first, so user_data is read only for a logged-in account. Comparing
    // tokens keeps an earlier login that is still stored from passing for the new one.
    if (!app.is_user_logged_in() || app.user_data->token != token) {
        request.show_outcome(QStringLiteral("UNKNOWN"));
        return;
    }
    request.show_outcome(Trans::_("Logged in as") + ": " + *app.user_data->username);
    if (auto* caller = dynamic_cast<ApiLoginCaller*>(request.caller())) caller->dismiss();
}

void ServerApi::success_list_backups(ApiRequest& request, const ApiResult& result) {
    // One id that is not a text refuses the whole list, so {"Monday": 5} ends as "UNKNOWN". An
    // empty object is valid and reaches the caller as an empty list.
    bool valid = result.is_json && result.json.is_object();
    if (valid)
        for (const auto& [label, id] : result.json.items()) valid = valid && id.is_string();
    if (!valid) {
        debug_print("backup list is not an object of texts");
        request.show_outcome(QStringLiteral("UNKNOWN"));
        return;
    }
    if (auto* caller = dynamic_cast<ApiBackupsCaller*>(request.caller())) caller->set_backups_list(result.json);
    request.close_popup();
}

void ServerApi::success_list_partners(ApiRequest& request, const ApiResult& result) {
    const bool valid = result.is_json && result.json.is_object() && result.json.contains("result") &&
                       result.json.at("result").is_object();
    if (!valid) {
        debug_print("partners reply without a result object");
        request.show_outcome(QStringLiteral("UNKNOWN"));
        return;
    }
    if (auto* caller = dynamic_cast<ApiPartnersCaller*>(request.caller())) {
        // The list is handed over before the caller is told to show it.
        caller->set_partner_list(result.json.at("result"));
        caller->show_elements();
    }
    request.close_popup();
}

// Failures are caught here rather than left to on_finished, so the user reads that the restore
// failed instead of "UNKNOWN". That includes whatever load_backup throws.
void ServerApi::success_get_backup(ApiRequest& request, const ApiResult& result) {
    try {
        auto* caller = dynamic_cast<ApiBackupsCaller*>(request.caller());
        if (!caller) throw std::runtime_error("no screen to restore into");
        if (!result.is_json || !result.json.is_object() || !result.json.contains("backup"))
            throw std::runtime_error("reply without backup");
        // The success text follows only when load_backup has returned without throwing.
        caller->load_backup(result.json.at("backup"));
        request.show_outcome(Trans::_("Songs and playlists restored"));
    } catch (const std::exception& e) {
        debug_print("restore failed:", e.what());
        request.show_outcome(Trans::_("Cannot restore backup, something went wrong"));
    }
}

// The status alone counts; the content of the reply is not looked at.
void ServerApi::success_save_backup(ApiRequest& request, const ApiResult&) {
    request.show_outcome(Trans::_("Backup saved"));
}

QString ServerApi::error_text(const ApiResult& result) {
    // A request without a reply counts as status 0 and falls through to the last line, as do
    // redirects and codes such as 404.
    const int status = result.status.value_or(0);
    if (status == 403) {
        if (result.is_json && result.json.is_object())
            if (auto it = result.json.find("msg"); it != result.json.end() && it->is_string())
                return QString::fromStdString(it->get<std::string>());
        return QStringLiteral("UNKNOWN");
    }
    if (status >= 500 && status <= 599) return QStringLiteral("NO RESPONSE FROM SERVER");
    return QStringLiteral("UNKNOWN");
}

void ServerApi::show_error_in_popup(ApiRequest& request, const ApiResult& result) {
    request.show_outcome(error_text(result));
}

// ---- ApiRequest ---------------------------------------------------------------------------------

ApiRequest::ApiRequest(QNetworkReply* reply, ServerApi::Handler success_callback, QObject* caller, QObject* parent)
    : QObject(parent), reply_(reply), success_callback_(success_callback), caller_(caller) {
    // The network thread reads no further ahead than this, so what is held stays near the cap. Qt
    // passes the size on only once the reply has started, in a call it has queued already: this
    // one runs right after it, before the body can arrive, so a busy main thread cannot leave the
    // network thread reading unchecked.
    run_on_main_thread(reply, [reply] { reply->setReadBufferSize(ServerApi::READ_AHEAD_BYTES); });
    connect(reply, &QNetworkReply::metaDataChanged, this, &ApiRequest::on_headers);
    connect(reply, &QNetworkReply::readyRead, this, &ApiRequest::take_body);
    connect(reply, &QNetworkReply::finished, this, &ApiRequest::on_finished);
}

// The order matters: abort emits finished at once, and without the disconnect that would call
// on_finished on an object being destroyed. After a normal end reply_ is already null and nothing
// is left to do.
ApiRequest::~ApiRequest() {
    if (reply_) {
        reply_->disconnect(this);
        if (reply_->isRunning()) reply_->abort();
        reply_->deleteLater();
    }
}

// Does nothing once the request is done or cancelled. Disconnecting before the abort keeps
// on_finished from running, so a cancelled request calls no handler and emits no handled().
void ApiRequest::cancel() {
    if (done_ || cancelled_) return;
    cancelled_ = true;
    debug_print("request cancelled");
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
    MainApp* app = MainApp::get_running_app();
    // While still current, the object stays for those who reach it through current_request;
    // make_current deletes it when the next request takes the slot.
    if (!app || app->current_request != this) deleteLater();
}

void ApiRequest::show_outcome(const QString& text) { show_in_popup(popup_.data(), text); }

void ApiRequest::close_popup() {
    if (auto* view = dynamic_cast<WaitingPopupView*>(popup_.data())) view->close_at_once();
}

// Lets an oversized reply be refused before its body is read. An announced length of exactly
// 67108864 bytes is accepted; a reply that announces none is left to the count in take_body.
void ApiRequest::on_headers() {
    if (done_ || cancelled_ || too_large_ || !reply_) return;
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > ServerApi::MAX_REPLY_BYTES) refuse_too_large();
}

// Runs for each arrival and once more from on_finished. With 67108000 bytes held, 864 more are
// taken, while 865 refuse the reply.
void ApiRequest::take_body() {
    if (done_ || cancelled_ || too_large_ || !reply_) return;
    const qint64 available = reply_->bytesAvailable();
    if (available <= 0) return;
    // What would pass the cap is not taken in: the reply is refused as it stands.
    if (body_size_ + available > ServerApi::MAX_REPLY_BYTES) {
        refuse_too_large();
        return;
    }
    // Kept as read, in pieces: a growing buffer would copy the body as it grows.
    QByteArray piece = reply_->read(available);
    // Counts what read() returned, which may be less than was available.
    body_size_ += piece.size();
    body_.push_back(std::move(piece));
}

void ApiRequest::refuse_too_large() {
    if (done_ || cancelled_ || too_large_ || !reply_) return;
    // Set before the abort, because abort can run on_finished before it returns, and that must
    // already see the flag to report no reply. The flag also stops later calls from gathering
    // more.
    too_large_ = true;
    debug_print("reply longer than", ServerApi::MAX_REPLY_BYTES, "bytes: aborted");
    body_.clear();
    body_size_ = 0;
    reply_->abort();  // finished follows and takes the error path
}

void ApiRequest::on_finished() {
    if (done_ || cancelled_ || !reply_) return;
    // Has to come before done_ is set, since take_body returns at once on a finished request.
    take_body();  // what is left, within the cap
    // Set before the handler runs, so a cancel() from inside it does nothing and a new request
    // started there may replace this one.
    done_ = true;
    QNetworkReply* reply = reply_;
    ApiResult result;
    const int error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = status.toInt();
    // Errors below 200 are transport failures (refused, timeout, TLS, proxy): no reply at all. So
    // are a reply too long to be read and a success status that came with an error (a body that
    // could not be read whole, a compressed body that does not decompress).
    const bool transport_failure = error > 0 && error < 200;
    // Qt reports HTTP failures as errors too: a 404 comes with error 203 and keeps its status, so
    // its text can be handled. A 200 with any error loses its status and ends as a failure.
    const bool cut_off = error != QNetworkReply::NoError && code >= 100 && code <= 299;
    if (status.isValid() && !transport_failure && !cut_off && !too_large_) result.status = code;
    resp_status_ = result.status;
    if (too_large_) {
        body_.clear();
    } else if (is_json_content_type(reply->rawHeader("Content-Type"))) {
        // Each piece goes as soon as it is parsed; no handler reads the text of a JSON reply.
        if (std::optional<Json> parsed = parse_json_limited(body_)) {
            // When the body does not parse, is_json stays false and raw stays empty, so the
            // handlers that need JSON report an unusable reply.
            result.is_json = true;
            result.json = std::move(*parsed);
        }
    } else {
        // Reserving the full size avoids reallocation while joining, and each piece is released as
        // soon as it is copied.
        result.raw.reserve(body_size_);
        for (; !body_.empty(); body_.pop_front()) result.raw += body_.front();
    }
    body_size_ = 0;
    if (!result.status) debug_print("request failed:", reply->errorString());
    const bool success = result.status && *result.status >= 100 && *result.status <= 299;
    const ServerApi::Handler handler = success ? success_callback_ : &ServerApi::show_error_in_popup;
    // An exception must not leave a slot called by Qt's event loop, so whatever a handler throws
    // ends here as popup text.
    try {
        if (handler) handler(*this, result);
    } catch (const std::exception& e) {
        debug_print("request handler failed:", e.what());
        show_outcome(QStringLiteral("UNKNOWN"));
    }
    // The reply is let go before handled() is emitted, so the destructor has nothing left to
    // abort. Listeners can still read resp_status().
    reply_ = nullptr;
    reply->deleteLater();
    emit handled();
    MainApp* app = MainApp::get_running_app();
    // A request that was replaced while running has nobody left to drop it, so it deletes itself;
    // the current one waits for make_current.
    if (!app || app->current_request != this) deleteLater();
}

}  // namespace rvx
