/*
 * Gives the tests a sandbox folder, ALSA configuration, event-loop helpers, descriptor capture and
 * deeply nested JSON. The sandbox is created on first use, lives until the program ends and also
 * holds the ALSA files. The waiting helpers deliver deferred deletions themselves, since they run
 * outside an event loop. A capture points its descriptor at a temporary file until the destructor
 * restores the saved one, so nested captures of one descriptor must end in reverse order.
 */
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QThread>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace rvx::test {

const QString& sandbox_dir() {
    static QTemporaryDir dir(QDir::tempPath() + "/rvx-test-XXXXXX");
    static const QString path = dir.path();
    return path;
}

QString source_dir() { return qEnvironmentVariable("RVX_SOURCE_DIR", QStringLiteral(".")); }
QString build_dir() { return qEnvironmentVariable("RVX_BUILD_DIR", QDir::currentPath()); }

void use_alsa_default(const std::string& definition) {
    static int serial = 0;
    // The serial gives asound-0.conf, asound-1.conf and so on; ALSA's own file is listed first so
    // that the definition can override it.
    const std::string file = sandbox_dir().toStdString() + "/asound-" + std::to_string(serial++) + ".conf";
    std::ofstream(file) << definition << "\n";
    setenv("ALSA_CONFIG_PATH", ("/usr/share/alsa/alsa.conf:" + file).c_str(), 1);
}

bool wait_until(const std::function<bool()>& pred, int timeout_ms) {
    QDeadlineTimer deadline(timeout_ms);
    while (!pred()) {
        // One more look at pred, as it may have come true since the loop tested it.
        if (deadline.hasExpired()) return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // deleteLater() is only honoured by an event loop; the tests poll outside of one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

void process_events() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

FdCapture::FdCapture(int fd) : fd_(fd) {
    // Text still buffered in stdio would otherwise land in the capture file.
    std::fflush(nullptr);
    char tmpl[] = "/tmp/rvx-fd-XXXXXX";
    int tmp = mkstemp(tmpl);
    path_ = tmpl;
    saved_fd_ = dup(fd_);
    dup2(tmp, fd_);
    close(tmp);
}

FdCapture::~FdCapture() {
    std::fflush(nullptr);
    dup2(saved_fd_, fd_);
    close(saved_fd_);
    unlink(path_.c_str());
}

std::string FdCapture::text() {
    std::fflush(nullptr);
    std::ifstream in(path_);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

StdoutCapture::StdoutCapture() : FdCapture(STDOUT_FILENO) {}
StderrCapture::StderrCapture() : FdCapture(STDERR_FILENO) {}

std::string nested_arrays(std::size_t depth, const std::string& inner) {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

Json nested_arrays_value(std::size_t depth) {
    Json value = Json::array();
    // The starting array is level one: depth 3 wraps it twice, and 0 gives the same [] as 1.
    for (std::size_t i = 1; i < depth; ++i) {
        Json outer = Json::array();
        outer.push_back(std::move(value));
        value = std::move(outer);
    }
    return value;
}

}  // namespace rvx::test
