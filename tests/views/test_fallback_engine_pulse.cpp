// The fallback engine in the running program on a private PulseAudio server's null sink: with a
// working output, play sounds and nothing is reported.
#include <gtest/gtest.h>

#include <QTest>

#include "appcode/utils/clickers/legacy.h"
#include "appcode/views/metronome/metronome_tab.h"
#include "support/pulse_server.h"
#include "views/app_fixture.h"

using namespace rvx;

namespace {

// The server outlives the program torn down in TearDown: the engine's player writes until then.
class FallbackEnginePulse : public test::RunningAppTest {
protected:
    test::PulseServer pulse;
};

TEST_F(FallbackEnginePulse, PlaySoundsTheClicksAndReportsNothing) {
    if (!pulse.ok()) GTEST_SKIP() << "no private PulseAudio server";
    test::NullSinkRecorder recorder;
    ASSERT_TRUE(recorder.ok());
    ASSERT_TRUE(test::wait_until([&] { return recorder.samples() >= 4800; }, 10000));
    build();
    flip_preference("legacy_clicker_engine");
    auto engine = std::dynamic_pointer_cast<LegacyClicker>(app->AudioClickerClass);
    ASSERT_NE(engine, nullptr);
    auto* tab = qobject_cast<MetronomeTabbedPanelItem*>(show_tab("metronome_tab"));
    ASSERT_NE(tab, nullptr);
    EXPECT_LT(recorder.peak(), 0.01f);

    QTest::mousePress(tab->ids().button_metronome_play_pause, Qt::LeftButton);
    EXPECT_TRUE(tab->play());
    EXPECT_TRUE(engine->worker_running());
    // The accent of the first beat peaks at 0.65 in its first millisecond.
    EXPECT_TRUE(test::wait_until([&] { return recorder.peak() > 0.6f; }, 5000)) << recorder.peak();
    QTest::mousePress(tab->ids().button_metronome_play_pause, Qt::LeftButton);
    EXPECT_FALSE(tab->play());
    EXPECT_FALSE(engine->worker_running());
    test::process_events();
    EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
}

}  // namespace
