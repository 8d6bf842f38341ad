// The Qt Multimedia sound player on a private PulseAudio server with a null sink.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <thread>

#include "appcode/utils/sound_player.h"
#include "support/test_support.h"

namespace {

class PrivatePulseServer {
public:
    PrivatePulseServer() {
        if (QStandardPaths::findExecutable("pulseaudio").isEmpty()) return;
        const QString socket = dir_.path() + "/native";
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
        ok_ = rvx::test::wait_until([&] { return QFile::exists(socket); }, 10000);
        if (ok_) setenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit().constData(), 1);
    }
    ~PrivatePulseServer() {
        server_.terminate();
        if (!server_.waitForFinished(5000)) server_.kill();
        server_.waitForFinished(2000);
    }
    bool ok() const { return ok_; }

private:
    QTemporaryDir dir_;
    QProcess server_;
    bool ok_ = false;
};

TEST(SoundPlayerPulse, PlaysOnTheNullSinkFromAnotherThread) {
    PrivatePulseServer pulse;
    if (!pulse.ok()) GTEST_SKIP() << "no private PulseAudio server";
    auto player = rvx::make_sound_player();
    ASSERT_TRUE(player->has_output());
    player->load(2, std::vector<float>(2048, 0.25f));
    std::thread([&] {
        for (int i = 0; i < 5; ++i) {
            player->play(2);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }).join();
    rvx::test::wait_until([] { return false; }, 100);
    player.reset();  // stops the sink on its thread
}

}  // namespace
