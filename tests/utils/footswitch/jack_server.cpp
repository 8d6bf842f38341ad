#include "jack_server.h"

#include <jack/jack.h>

#include <QDeadlineTimer>
#include <QThread>
#include <unistd.h>

namespace rvx::test {
namespace {

bool client_connects(const std::string& server) {
    jack_status_t status{};
    jack_client_t* client = jack_client_open("rvx-probe", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                             &status, server.c_str());
    if (!client) return false;
    jack_client_close(client);
    return true;
}

void quiet(const char*) {}

}  // namespace

JackServer::JackServer(const std::string& purpose)
    : name_("rvx-" + purpose + "-" + std::to_string(::getpid())), process_(std::make_unique<QProcess>()) {
    // libjack reports every failed probe on stderr.
    jack_set_error_function(&quiet);
    jack_set_info_function(&quiet);
    qputenv("JACK_DEFAULT_SERVER", QByteArray::fromStdString(name_));
    qputenv("JACK_NO_AUDIO_RESERVATION", "1");
    process_->setProcessChannelMode(QProcess::MergedChannels);
    // Synchronous mode (-S): on a loaded machine an asynchronous server drops the MIDI events of a
    // cycle in which a client ran late (seen here about once in a few thousand messages).
    process_->start("jackd", {"-S", "-n", QString::fromStdString(name_), "-d", "dummy", "-r", "48000", "-p", "128"});
    if (!process_->waitForStarted(5000)) {
        error_ = "jackd could not be run: " + process_->errorString().toStdString();
        return;
    }
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (process_->state() != QProcess::Running) break;
        if (client_connects(name_)) {
            running_ = true;
            return;
        }
        QThread::msleep(50);
    }
    process_->waitForFinished(100);
    error_ = "jackd did not come up: " + process_->readAll().toStdString();
}

JackServer::~JackServer() {
    if (process_->state() == QProcess::NotRunning) return;
    process_->terminate();
    if (!process_->waitForFinished(5000)) {
        process_->kill();
        process_->waitForFinished(2000);
    }
}

}  // namespace rvx::test
