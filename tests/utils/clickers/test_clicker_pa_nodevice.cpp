// The PortAudio engine on the real library with no output device: every start tries the output
// again and says it cannot play.
#include <gtest/gtest.h>

#include "appcode/utils/clickers/native.h"
#include "support/test_support.h"
#include "utils/clickers/clicker_test_support.h"
#include "utils/clickers/real_pa_support.h"

using namespace rvx;
using namespace rvx::test;

namespace {

TEST(RealPaNoDevice, EveryStartThatCannotPlayIsReportedAndStopAndDestroyStillWork) {
    RVX_REQUIRE_REAL_PA();
    setenv("JACK_NO_START_SERVER", "1", 1);
    setenv("JACK_DEFAULT_SERVER", "rvx-no-such-server", 1);
    setenv("PULSE_SERVER", "unix:/nonexistent/rvx-pulse", 1);
    TestApp app;
    RecordingSampleReader reader;
    auto engine = RytmoClickerPA::create();
    if (starts_with_an_output(*engine, 120, {2, 1, 1, 1}, 4)) GTEST_SKIP() << "this machine has an audio output";
    engine->stop();
    engine->start(120, {2, 1, 1, 1}, 4);
    EXPECT_FALSE(engine->output_ok());
    ASSERT_TRUE(wait_until([&] { return app.errors.size() >= 2; }));
    process_events();
    EXPECT_EQ(app.errors.size(), 2u);
    engine->set_bpm(100);
    engine->stop();
    engine->destroy();
}

}  // namespace
