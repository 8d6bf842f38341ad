// A private dummy JACK server (jackd2) for one test program, with ALSA's default PCM pointed at it,
// so a PortAudio default stream plays in real time without a sound card.
#pragma once
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace rvx::test {

// Points ALSA's default PCM at `pcm_definition` (appended to the standard configuration) and keeps
// PortAudio's JACK host API from starting a server of its own. Call before the stream is opened.
inline bool point_alsa_default_at(const QTemporaryDir& dir, const QString& pcm_definition) {
    const QString path = dir.path() + "/asound.conf";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    f.write(("pcm.!default " + pcm_definition + "\n").toUtf8());
    f.close();
    setenv("ALSA_CONFIG_PATH", ("/usr/share/alsa/alsa.conf:" + path).toLocal8Bit().constData(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    return true;
}

class PrivateJackServer {
public:
    PrivateJackServer() : name_("rvx" + std::to_string(getpid())) {
        if (QStandardPaths::findExecutable("jackd").isEmpty() || QStandardPaths::findExecutable("jack_wait").isEmpty()) {
            error_ = "jackd2 is not installed";
            return;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("JACK_NO_AUDIO_RESERVATION", "1");
        server_.setProcessEnvironment(env);
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.start("jackd", {"-r", "-n", QString::fromStdString(name_), "-d", "dummy", "-r", "48000", "-p", "128"});
        if (!server_.waitForStarted(5000)) {
            error_ = "jackd did not start";
            return;
        }
        const int rc = QProcess::execute("jack_wait", {"-s", QString::fromStdString(name_), "-w", "-t", "10"});
        if (rc != 0) {
            error_ = "jackd did not come up: " + server_.readAll().toStdString();
            return;
        }
        setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
        if (!point_alsa_default_at(dir_, "{ type jack playback_ports { 0 system:playback_1 } }")) {
            error_ = "cannot write the ALSA configuration";
            return;
        }
        ok_ = true;
    }
    ~PrivateJackServer() {
        if (server_.state() == QProcess::NotRunning) return;
        server_.terminate();
        if (!server_.waitForFinished(5000)) {
            server_.kill();
            server_.waitForFinished(2000);
        }
    }
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    QProcess server_;
    QTemporaryDir dir_;
    bool ok_ = false;
    std::string error_;
};

}  // namespace rvx::test
