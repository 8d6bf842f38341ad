/*
 * Serves canned HTTP or HTTPS replies on a loopback port and keeps a record of the requests. The
 * constructor binds a free port and runs the httplib server on its own thread; requests then pass
 * through one route function, which records them and finds their handler in answer(), and sends
 * the result whole or as a generated stream. Handlers and the record are shared between the test
 * and the server's threads under mutex_, while streamed_ is atomic. TestCertificates calls the
 * openssl program to make the key and certificate files that an HTTPS server is given.
 */
#include "support/loopback_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <httplib.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>

#include "support/test_support.h"

namespace rvx::test {

namespace {

std::string lower(std::string text) {
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF, which a plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

void run_openssl(const QString& dir, const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start("openssl", args);
    // A timeout, a crash and a non-zero exit code all throw, with openssl's own error text in the
    // message.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("openssl " + args.join(' ').toStdString() + " failed: " +
                                 p.readAllStandardError().toStdString());
}

void write_file(const QString& path, const QByteArray& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) throw std::runtime_error("cannot write " + path.toStdString());
}

// A CA named ca_name and a server certificate for 127.0.0.1 and localhost signed by it.
void make_chain(const QString& dir, const QString& ca_name, const QString& server_name) {
    // With -nodes the keys are stored without a passphrase, so openssl never stops to ask for one.
    const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    run_openssl(dir, QStringList{"req", "-x509"} + ec +
                         QStringList{"-keyout", ca_name + ".key", "-out", ca_name + ".crt", "-days", "2", "-subj",
                                     "/CN=Rytmovex test " + ca_name, "-addext", "basicConstraints=critical,CA:TRUE",
                                     "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
    run_openssl(dir, QStringList{"req"} + ec +
                         QStringList{"-keyout", server_name + ".key", "-out", server_name + ".csr", "-subj",
                                     "/CN=127.0.0.1"});
    write_file(dir + "/" + server_name + ".ext",
               "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
               "keyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n");
    run_openssl(dir, {"x509", "-req", "-in", server_name + ".csr", "-CA", ca_name + ".crt", "-CAkey", ca_name + ".key",
                      "-CAcreateserial", "-out", server_name + ".crt", "-days", "2", "-extfile", server_name + ".ext"});
}

}  // namespace

std::string RecordedRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (lower(key) == lower(name)) return value;
    // A missing header and one with an empty value give the same result.
    return {};
}

std::vector<std::string> RecordedRequest::client_header_names() const {
    static const std::vector<std::string> transport = {"host",        "content-length", "connection",
                                                       "accept-encoding", "accept-language", "remote_addr",
                                                       "remote_port", "local_addr",     "local_port"};
    std::vector<std::string> names;
    // Compared in lower case but returned as sent. A header sent twice is listed twice, and the
    // sort goes by bytes, so upper case comes before lower case.
    for (const auto& [key, value] : headers)
        if (std::find(transport.begin(), transport.end(), lower(key)) == transport.end()) names.push_back(key);
    std::sort(names.begin(), names.end());
    return names;
}

const TestCertificates& TestCertificates::get() {
    // A static local is initialised once even when several threads ask. If openssl fails, the
    // exception leaves it unset and the next call tries again.
    static const TestCertificates certs = [] {
        const QString dir = sandbox_dir() + "/certificates";
        QDir().mkpath(dir);
        make_chain(dir, "ca", "server");
        // A separate CA name gives this chain its own files in the same folder, so it does not
        // overwrite the first.
        make_chain(dir, "other_ca", "stranger");
        return TestCertificates{dir + "/ca.crt", dir + "/server.crt", dir + "/server.key", dir + "/stranger.crt",
                                dir + "/stranger.key"};
    }();
    return certs;
}

LoopbackServer::LoopbackServer(const QString& cert, const QString& key) : https_(!cert.isEmpty()) {
    if (https_) {
        server_ = std::make_unique<httplib::SSLServer>(cert.toLocal8Bit().constData(), key.toLocal8Bit().constData());
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    // An SSLServer is invalid when its certificate or key cannot be loaded.
    if (!server_->is_valid()) throw std::runtime_error("loopback server cannot start");
    const auto route = [this](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest recorded{req.method, req.path, req.target, req.body, {}};
        for (const auto& [name, value] : req.headers) recorded.headers.emplace_back(name, value);
        const CannedReply canned = answer(recorded);
        if (canned.delay.count() > 0) std::this_thread::sleep_for(canned.delay);
        res.status = canned.status;
        for (const auto& [name, value] : canned.headers) res.set_header(name, value);
        // An empty body cannot be streamed: its pieces would have no bytes and the offset would
        // never advance.
        if (canned.streamed_length == 0 || canned.body.empty()) {
            res.set_content(canned.body, canned.content_type);
            return;
        }
        // One piece at a time: a write fails once the client has gone.
        const auto parts = std::make_shared<const std::array<std::string, 3>>(
            std::array<std::string, 3>{canned.head, canned.body, canned.tail});
        // Sends the piece that belongs at offset. With total 10, a head of 2, a body of 4 and a
        // tail of 3, the tail starts at 7 and the writes are 2, 4, 1 and 3 bytes: the last body
        // piece is cut to fit. The head and tail must fit in total together, or the unsigned
        // subtraction for tail_from wraps.
        const auto write = [parts, total = canned.streamed_length, this](size_t offset, httplib::DataSink& sink) {
            if (offset >= total) {
                // A chunked reply has no length, so this call is what ends it.
                sink.done();
                return true;
            }
            const auto& [head, piece, tail] = *parts;
            const size_t tail_from = total - tail.size();
            const char* data = piece.data();
            size_t n = std::min(piece.size(), tail_from - offset);
            if (offset < head.size()) {
                data = head.data() + offset;
                n = head.size() - offset;
            } else if (offset >= tail_from) {
                data = tail.data() + (offset - tail_from);
                n = total - offset;
            }
            // Returning false ends the transfer, so streamed_ counts only the pieces whose write
            // succeeded.
            if (!sink.write(data, n)) return false;
            streamed_ += n;
            return true;
        };
        if (canned.chunked)
            res.set_chunked_content_provider(canned.content_type, write);
        else
            res.set_content_provider(canned.streamed_length, canned.content_type,
                                     [write](size_t offset, size_t, httplib::DataSink& sink) { return write(offset, sink); });
    };
    // The pattern matches any path, so unknown ones are also recorded and get their 404 from
    // answer(). A further method needs its own line here.
    server_->Get(".*", route);
    server_->Post(".*", route);
    server_->Delete(".*", route);
    // Bound before the thread starts, so port_ is fixed by the time the constructor returns.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("loopback server cannot bind");
    // The constructor then waits for the accept loop, so a request can follow at once and stop()
    // in the destructor finds a running server.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
    server_->stop();
    // The thread must end before the members go, as requests in progress use the mutex, the record
    // and the handlers.
    thread_.join();
}

QString LoopbackServer::base_url() const {
    return QString("%1://127.0.0.1:%2").arg(https_ ? "https" : "http").arg(port_);
}

void LoopbackServer::reply(const std::string& method, const std::string& path, CannedReply canned) {
    handle(method, path, [canned](const RecordedRequest&) { return canned; });
}

void LoopbackServer::handle(const std::string& method, const std::string& path,
                            std::function<CannedReply(const RecordedRequest&)> handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Setting the same method and path again replaces the earlier handler, so a test can change a
    // reply between requests.
    handlers_[{method, path}] = std::move(handler);
}

std::vector<RecordedRequest> LoopbackServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

CannedReply LoopbackServer::answer(const RecordedRequest& request) {
    std::function<CannedReply(const RecordedRequest&)> handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded before the reply is made, so a client that has its answer will find the request
        // in requests().
        requests_.push_back(request);
        // The handler is copied and called after the lock is released. It may therefore call
        // requests() or handle() itself, and a slow one does not hold up other requests or the
        // test.
        if (auto it = handlers_.find({request.method, request.path}); it != handlers_.end()) handler = it->second;
    }
    if (!handler) return CannedReply{404, "{\"detail\": \"not found\"}"};
    return handler(request);
}

}  // namespace rvx::test
