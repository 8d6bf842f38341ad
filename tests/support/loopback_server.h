#pragma once
// Real loopback web servers for the web API client's tests: HTTP, or HTTPS with a certificate of
// a CA made at test time by openssl. Each serves canned replies from its own thread and records
// every request it receives.
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace rvx::test {

struct RecordedRequest {
    std::string method;
    std::string path;    // decoded
    std::string target;  // as sent, before decoding
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // as received, names as sent
    // The first value of a header (any letter case), empty when absent.
    std::string header(const std::string& name) const;
    // Names of the headers the client chose, without the transport's own (Host, Content-Length,
    // Connection, Accept-Encoding, Accept-Language) and the server's bookkeeping entries.
    std::vector<std::string> client_header_names() const;
};

struct CannedReply {
    CannedReply(int status_code = 200, std::string reply_body = "{}",
                std::string type = "application/json", std::vector<std::pair<std::string, std::string>> extra = {})
        : status(status_code), body(std::move(reply_body)), content_type(std::move(type)), headers(std::move(extra)) {}
    int status;
    std::string body;
    std::string content_type;
    std::vector<std::pair<std::string, std::string>> headers;
    std::chrono::milliseconds delay{0};  // before answering
    // Above 0: the body is this many bytes of `body` over and over, written piece by piece as the
    // client takes it, announced by its Content-Length or, when chunked, without a length.
    std::size_t streamed_length = 0;
    bool chunked = false;
    // Of a streamed body: its first and its last bytes (together at most streamed_length), with
    // the pieces of `body` between them (a JSON text around a long run).
    std::string head;
    std::string tail;
};

// A CA, a server certificate it signed for 127.0.0.1, and a second CA's server certificate that
// the first CA does not vouch for. Made once per test program in the sandbox.
struct TestCertificates {
    QString ca_cert;
    QString server_cert;
    QString server_key;
    QString stranger_cert;  // signed by another CA
    QString stranger_key;
    static const TestCertificates& get();
};

class LoopbackServer {
public:
    // HTTP without a certificate, HTTPS with one.
    explicit LoopbackServer(const QString& cert = {}, const QString& key = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT".
    QString base_url() const;
    int port() const { return port_; }
    // The reply to method and path; anything not set gets 404.
    void reply(const std::string& method, const std::string& path, CannedReply canned);
    // A reply made from the request (called on the server's thread).
    void handle(const std::string& method, const std::string& path,
                std::function<CannedReply(const RecordedRequest&)> handler);
    std::vector<RecordedRequest> requests() const;
    // Bytes of streamed bodies the client has taken so far.
    std::size_t streamed_bytes() const { return streamed_; }

private:
    CannedReply answer(const RecordedRequest& request);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    bool https_ = false;
    std::atomic<std::size_t> streamed_{0};
    mutable std::mutex mutex_;
    std::vector<RecordedRequest> requests_;
    std::map<std::pair<std::string, std::string>, std::function<CannedReply(const RecordedRequest&)>> handlers_;
};

}  // namespace rvx::test
