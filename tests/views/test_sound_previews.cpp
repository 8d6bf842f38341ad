// The sound previews in the running program: the shell connects the preview buttons to the sound
// player, so a press sounds (here on a private PulseAudio server's null sink).
#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "appcode/main_app_init.h"
#include "appcode/utils/clickers/modules.h"
#include "appcode/utils/main_app.h"
#include "appcode/widgets/buttons.h"
#include "support/pulse_server.h"
#include "support/test_support.h"

using namespace rvx;

namespace {

TEST(SoundPreviews, APressInTheBuiltProgramSoundsOnTheOutput) {
    test::PulseServer pulse;
    if (!pulse.ok()) GTEST_SKIP() << "no private PulseAudio server";
    test::NullSinkRecorder recorder;
    ASSERT_TRUE(recorder.ok());
    ASSERT_TRUE(test::wait_until([&] { return recorder.samples() >= 4800; }, 10000));
    EXPECT_LT(recorder.peak(), 0.01f);  // silence before the press

    const ScopedModuleFolder modules(test::build_dir());
    MainApp app;
    install_application_shell(app);
    app.device = "linux";
    app.user_data_dir = test::sandbox_dir() + "/previews";
    std::unique_ptr<QWidget> root(app.build());
    auto* strong = new PlaySoundButton(3, "default", root.get());
    QTest::mousePress(strong, Qt::LeftButton);  // the first preview opens the output, then plays
    // The strong click peaks at 0.9 in its first millisecond: the sound is heard from its start.
    EXPECT_TRUE(test::wait_until([&] { return recorder.peak() > 0.85f; }, 5000)) << recorder.peak();
    app.cleanups_on_exit();
}

}  // namespace
