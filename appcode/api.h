#pragma once
// The client of the program's web API: JSON over HTTPS through the application's one
// QNetworkAccessManager. Requests start on the main thread; their outcome is handled there too,
// written into the request's waiting popup (MainApp::open_waiting_popup) and handed to the
// caller through the capabilities below.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "appcode/const.h"
#include "appcode/utils/json.h"
#include "appcode/utils/network/request.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace rvx {

struct User;
class ApiRequest;

// The reply as the handlers see it.
struct ApiResult {
    std::optional<int> status;  // empty when no reply arrived
    bool is_json = false;       // a JSON Content-Type (is_json_content_type) whose body parsed
    Json json;                  // the parsed reply when is_json
    QByteArray raw;             // the body as received when it is not JSON (is_json_content_type)
};

// Whether a Content-Type value names JSON: its media type (what stands before the first ";") is
// "application/json" in any letter case, blanks around it disregarded, parameters ignored.
bool is_json_content_type(const QByteArray& content_type);

// What a caller provides, found with dynamic_cast on the caller object given to a send_ operation.
// A caller that is gone or lacks the capability gets nothing; the waiting popup still ends.
class ApiLoginCaller {
public:
    virtual ~ApiLoginCaller() = default;
    virtual void dismiss() = 0;  // closes the login popup after a stored login
};

class ApiBackupsCaller {
public:
    virtual ~ApiBackupsCaller() = default;
    // The whole list reply: an object of backup label -> backup id, both texts, in server order.
    virtual void set_backups_list(const Json& reply) = 0;
    // Replaces the library by the document's songs and playlists; throws on any failure.
    virtual void load_backup(const Json& document) = 0;
};

class ApiPartnersCaller {
public:
    virtual ~ApiPartnersCaller() = default;
    virtual void set_partner_list(const Json& result) = 0;  // the reply's "result" object
    virtual void show_elements() = 0;
};

// Where requests go and which certificate authorities are trusted; verification is always on.
struct ServerApiSettings {
    QString base_url;                        // scheme and host, no trailing slash
    QList<QSslCertificate> ca_certificates;  // the trusted authorities; empty: the system's
};

class ServerApi {
public:
    static inline const QString BASE_URL_PROD = QString::fromLatin1(API_BASE_URL_PROD);
    static inline const QString BASE_URL_DEV = QString::fromLatin1(API_BASE_URL_DEV);
    static inline bool DEV = false;
    static constexpr int TIMEOUT = 2;  // seconds, for connecting and for each wait on the server
    static inline const QString USER_AGENT = QStringLiteral("Rytmovex_http");
    // A reply whose body grows past this many bytes is not read further: the request is aborted
    // and ends as one without a reply ("UNKNOWN"). The largest backup the program writes is about
    // a third of it (docs/ARCHITECTURE.md, "Online account").
    static constexpr qint64 MAX_REPLY_BYTES = 64LL * 1024 * 1024;
    // What the network thread may read of a reply ahead of the main thread.
    static constexpr qint64 READ_AHEAD_BYTES = 1024 * 1024;

    // The settings in force; base_url starts as BASE_URL_PROD.
    static ServerApiSettings& settings();
    // BASE_URL_DEV when DEV is set, else settings().base_url.
    static QString base_url();
    // The running application's network access manager (made on first use, owned by MainApp),
    // transfer timeout TIMEOUT, redirects not followed.
    static QNetworkAccessManager& network_manager();

    using Handler = void (*)(ApiRequest& request, const ApiResult& result);
    using Headers = std::vector<std::pair<std::string, std::string>>;

    // Log in: body holds "username" and "password"; "device_uuid" of the account record is added.
    // caller: an ApiLoginCaller.
    static void send_onboard_device(Json body, QObject* caller = nullptr);
    // caller: an ApiBackupsCaller.
    static void send_list_backups(QObject* caller = nullptr);
    static void send_get_backup(const QString& backup_uuid, QObject* caller = nullptr);
    // body: {"backup": document} (build_backup_upload_body()).
    static void send_save_backup(const Json& body, QObject* caller = nullptr);
    // caller: an ApiPartnersCaller.
    static void send_list_partners(QObject* caller = nullptr);
    // No success handler: the popup waits until closed.
    static void send_delete_backup(const Json& body);

    // The common sender. endpoint has no leading or trailing slash; method "GET", "POST" or
    // "DELETE". Returns the request sent (also MainApp::current_request), nullptr when nothing
    // was sent (no network, no account record for a login, a header that cannot be sent).
    static ApiRequest* send_request(const QString& endpoint, const QByteArray& method, const Json& body,
                                    Handler success_callback = nullptr, QObject* caller = nullptr);
    // headers plus "device-uuid", "token" and "username" when user_data holds a token.
    static Headers _prepare_user_data(Headers headers, const User* user_data);

    // Handlers, run on the main thread once per request that was not cancelled.
    static void success_logged_in(ApiRequest& request, const ApiResult& result);
    static void success_list_backups(ApiRequest& request, const ApiResult& result);
    static void success_list_partners(ApiRequest& request, const ApiResult& result);
    static void success_get_backup(ApiRequest& request, const ApiResult& result);
    static void success_save_backup(ApiRequest& request, const ApiResult& result);
    static void show_error_in_popup(ApiRequest& request, const ApiResult& result);

    // The error text of a reply that was no success: a 403's text "msg", "NO RESPONSE FROM
    // SERVER" for 500-599, else "UNKNOWN".
    static QString error_text(const ApiResult& result);
};

// One exchange in flight. Owned by the network manager; the latest stays reachable as
// MainApp::current_request after its outcome.
class ApiRequest : public QObject, public CancellableRequest {
    Q_OBJECT

public:
    ApiRequest(QNetworkReply* reply, ServerApi::Handler success_callback, QObject* caller, QObject* parent);
    ~ApiRequest() override;

    void cancel() override;
    bool is_done() const override { return done_ || cancelled_; }
    bool is_cancelled() const { return cancelled_; }
    std::optional<int> resp_status() const { return resp_status_; }

    QObject* caller() const { return caller_.data(); }
    QObject* waiting_popup() const { return popup_.data(); }
    void set_waiting_popup(QObject* popup) { popup_ = popup; }
    // Writes into the waiting popup (a debug line when there is none).
    void show_outcome(const QString& text);
    void close_popup();

signals:
    void handled();  // after the outcome was handled (not after a cancel)

private:
    void on_finished();
    // The body is read as it arrives; a reply announced or grown past ServerApi::MAX_REPLY_BYTES
    // is aborted.
    void on_headers();
    void take_body();
    void refuse_too_large();

    QPointer<QNetworkReply> reply_;
    std::deque<QByteArray> body_;  // the pieces as they were read
    qint64 body_size_ = 0;
    bool too_large_ = false;
    ServerApi::Handler success_callback_;
    QPointer<QObject> caller_;
    QPointer<QObject> popup_;
    std::optional<int> resp_status_;
    bool done_ = false;
    bool cancelled_ = false;
};

// Installs settings for the lifetime of the object (tests: a loopback server and its CA).
class ScopedServerApiSettings {
public:
    explicit ScopedServerApiSettings(ServerApiSettings settings) : saved_(ServerApi::settings()) {
        ServerApi::settings() = std::move(settings);
    }
    ~ScopedServerApiSettings() { ServerApi::settings() = saved_; }
    ScopedServerApiSettings(const ScopedServerApiSettings&) = delete;
    ScopedServerApiSettings& operator=(const ScopedServerApiSettings&) = delete;

private:
    ServerApiSettings saved_;
};

}  // namespace rvx
