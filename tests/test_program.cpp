#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

#include "support/test_support.h"

namespace {

// The real program with private per-user and temporary folders: it builds its database, shows
// the hub and, on a close request, exits cleanly and leaves no temporary folder behind.
TEST(Program, FirstStartBuildsTheDatabaseAndExitsCleanlyOnAClose) {
    QTemporaryDir home;
    const QString config = home.path() + "/config";
    const QString tmp = home.path() + "/tmp";
    QDir().mkpath(config);
    QDir().mkpath(tmp);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", config);
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("XDG_CACHE_HOME", home.path() + "/cache");
    env.insert("TMPDIR", tmp);
    env.remove("RYTMODEBUG");
    program.setProcessEnvironment(env);
    program.start(rvx::test::build_dir() + "/rytmovex");
    ASSERT_TRUE(program.waitForStarted());

    QByteArray out;
    ASSERT_TRUE(rvx::test::wait_until([&] {
        out += program.readAllStandardOutput();
        return out.contains("app_dir ");
    }, 15000)) << out.toStdString() << program.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(config + "/main/rytmovex.db"));
    EXPECT_TRUE(out.contains(("user_dir " + config + "/main").toUtf8())) << out.toStdString();
    EXPECT_EQ(QDir(tmp).entryList({"rytmovex_*"}, QDir::Dirs).size(), 1);

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(15000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(QDir(tmp).entryList({"rytmovex_*"}, QDir::Dirs).isEmpty());
}

// The first frame needs no image-format plugin (the window icon is a PNG, decoded without them):
// the dynamic loader's record of the run, to the window's first paint and the end, names none.
TEST(Program, TheFirstFrameLoadsNoImageFormatPlugin) {
    QTemporaryDir home;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("RVX_QUIT_AFTER_FIRST_FRAME", "1");
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("TMPDIR", home.path());
    env.insert("LD_DEBUG", "files");
    env.insert("LD_DEBUG_OUTPUT", home.path() + "/loader");
    env.remove("RYTMODEBUG");
    program.setProcessEnvironment(env);
    program.start(rvx::test::build_dir() + "/rytmovex");
    ASSERT_TRUE(program.waitForFinished(30000));
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

    QByteArray record;
    for (const QFileInfo& file : QDir(home.path()).entryInfoList({"loader.*"}, QDir::Files)) {
        QFile f(file.filePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        record += f.readAll();
    }
    ASSERT_TRUE(record.contains("calling init: ")) << "no record of the loader";
    EXPECT_TRUE(record.contains("/platforms/libqoffscreen.so"));
    for (const QByteArray& line : record.split('\n'))
        EXPECT_FALSE(line.contains("calling init: ") && line.contains("/imageformats/")) << line.toStdString();
}

}  // namespace
