/*
 * Runs a private PulseAudio daemon and records what its null sink plays through the parec tool.
 * The server must be started first, since its constructor sets the PULSE_SERVER variable that
 * parec inherits. The recorder's getters each call take(), which turns the bytes received so far
 * into samples and updates the totals.
 */
#include "support/pulse_server.h"

#include <QFile>
#include <cmath>
#include <cstring>
#include <QStandardPaths>
#include <cstdlib>

#include "support/test_support.h"

namespace rvx::test {

PulseServer::PulseServer() {
    if (QStandardPaths::findExecutable("pulseaudio").isEmpty()) return;
    const QString socket = dir_.path() + "/native";
    // A home and runtime folder of its own keep the user's configuration and running daemon out of
    // the test.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir_.path());
    env.insert("XDG_RUNTIME_DIR", dir_.path());
    env.insert("PULSE_RUNTIME_PATH", dir_.path() + "/rt");
    server_.setProcessEnvironment(env);
    server_.setProcessChannelMode(QProcess::MergedChannels);
    server_.start("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "-L",
                                 "module-null-sink sink_name=nul rate=48000", "-L",
                                 "module-native-protocol-unix socket=" + socket});
    if (!server_.waitForStarted(5000)) return;
    // The socket appears once the protocol module has loaded, so its presence shows that clients
    // can connect.
    ok_ = wait_until([&] { return QFile::exists(socket); }, 10000);
    if (ok_) setenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit().constData(), 1);
}

PulseServer::~PulseServer() { stop(); }

void PulseServer::stop() {
    if (server_.state() == QProcess::NotRunning) return;
    server_.terminate();
    if (!server_.waitForFinished(5000)) server_.kill();
    server_.waitForFinished(2000);
}

NullSinkRecorder::NullSinkRecorder(bool keep_samples) : keep_(keep_samples) {
    parec_.start("parec", {"--device=nul.monitor", "--raw", "--format=float32le", "--channels=1", "--rate=48000",
                           "--latency-msec=10"});
    ok_ = parec_.waitForStarted(5000);
}

NullSinkRecorder::~NullSinkRecorder() {
    parec_.terminate();
    if (!parec_.waitForFinished(3000)) parec_.kill();
    parec_.waitForFinished(2000);
}

void NullSinkRecorder::take() {
    pending_ += parec_.readAllStandardOutput();
    // A read can end inside a sample: 10 bytes give 2 floats, and the last 2 bytes stay in
    // pending_ for the next call.
    const qsizetype n = pending_.size() / qsizetype(sizeof(float));
    for (qsizetype i = 0; i < n; ++i) {
        float v;
        // Copied bytewise because the buffer need not be aligned for float.
        std::memcpy(&v, pending_.constData() + i * qsizetype(sizeof(float)), sizeof v);
        peak_ = std::max(peak_, std::fabs(v));
        if (keep_) kept_.push_back(v);
    }
    samples_ += n;
    pending_.remove(0, n * qsizetype(sizeof(float)));
}

qsizetype NullSinkRecorder::samples() {
    take();
    return samples_;
}

float NullSinkRecorder::peak() {
    take();
    return peak_;
}

// Stays empty unless keep_samples was set. A later call to any getter can grow the vector and
// invalidate iterators into it.
const std::vector<float>& NullSinkRecorder::recording() {
    take();
    return kept_;
}

}  // namespace rvx::test
