// Test entry point: the program's Application on the offscreen platform, with every per-user folder in a sandbox.
// A program in which a test skipped and none failed ends with RVX_TEST_SKIP_STATUS, which ctest
// reports as skipped rather than passed.
#include <QDir>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "appcode/utils/application.h"
#include "support/test_support.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString root = rvx::test::sandbox_dir();
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QString path = root + "/" + QString::fromLatin1(var).toLower();
        QDir().mkpath(path);
        qputenv(var, path.toUtf8());
    }
    QStandardPaths::setTestModeEnabled(true);
    rvx::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    if (status == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0) return RVX_TEST_SKIP_STATUS;
    return status;
}
