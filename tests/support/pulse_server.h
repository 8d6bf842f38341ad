#pragma once
#include <QProcess>
#include <QTemporaryDir>
#include <vector>

namespace rvx::test {

// A private PulseAudio server with one null sink "nul" (48000 Hz) for tests of Qt Multimedia output.
// Starting it points PULSE_SERVER at its socket, so the program's streams and the pulse tools the
// test runs (parec) reach it and nothing else.
class PulseServer {
public:
    PulseServer();   // starts the server; ok() says whether it runs
    ~PulseServer();  // stops it
    void stop();     // ends the server now, as a crash or a restart of the sound server does
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;
    bool ok() const { return ok_; }

private:
    QTemporaryDir dir_;
    QProcess server_;
    bool ok_ = false;
};

// Records what the server's null sink plays (its monitor, through parec) as 32-bit float mono at
// 48000 Hz, from its start until it is destroyed. Reading needs the Qt event loop (wait_until).
class NullSinkRecorder {
public:
    // Starts parec; ok() says whether it runs. keep_samples: recording() gives every sample.
    explicit NullSinkRecorder(bool keep_samples = false);
    ~NullSinkRecorder();
    NullSinkRecorder(const NullSinkRecorder&) = delete;
    NullSinkRecorder& operator=(const NullSinkRecorder&) = delete;
    bool ok() const { return ok_; }
    // Samples recorded so far, and the largest magnitude among them.
    qsizetype samples();
    float peak();
    const std::vector<float>& recording();

private:
    void take();
    QProcess parec_;
    QByteArray pending_;
    qsizetype samples_ = 0;
    float peak_ = 0.0f;
    bool keep_ = false;
    std::vector<float> kept_;
    bool ok_ = false;
};

}  // namespace rvx::test
