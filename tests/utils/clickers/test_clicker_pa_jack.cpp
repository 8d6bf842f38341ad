// A real, real-time stream through a private dummy JACK server: the dots of a metronome row light
// in beat order, on the main thread.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "appcode/utils/clickers/native.h"
#include "appcode/utils/clickers/visual.h"
#include "support/jack_server.h"
#include "support/test_support.h"
#include "utils/clickers/clicker_test_support.h"
#include "utils/clickers/real_pa_support.h"

using namespace rvx;
using namespace rvx::test;

namespace {

TEST(RealPaJack, DotsOfAMetronomeRowLightInOrderOnTheMainThread) {
    RVX_REQUIRE_REAL_PA();
    JackServer jack;
    if (!jack.start()) GTEST_SKIP() << jack.error();
    jack.export_default_server();
    ASSERT_TRUE(jack.route_alsa_default());
    TestApp app;
    RecordingSampleReader reader;
    MetronomeTabStub tab;
    std::vector<int> lit;
    bool off_main_thread = false;
    for (int i = 0; i < 4; ++i)
        QObject::connect(tab.dot(i), &FlashingPointLabel::lighted_up_changed, [&, i](bool on) {
            if (QThread::currentThread() != QCoreApplication::instance()->thread()) off_main_thread = true;
            if (on) lit.push_back(i);
        });
    app.app.set_visual_clicker(std::make_shared<VisualClicker>(&tab));
    auto engine = RytmoClickerPA::create();
    engine->start(240, {2, 1, 1, 1}, 8);  // 8 clicks a second
    ASSERT_TRUE(engine->output_ok());
    ASSERT_TRUE(wait_until([&] { return lit.size() >= 9; }, 10000));
    engine->stop();
    engine->destroy();
    app.app.set_visual_clicker(nullptr);
    EXPECT_THAT(std::vector(lit.begin(), lit.begin() + 9), ::testing::ElementsAre(0, 1, 2, 3, 0, 1, 2, 3, 0));
    EXPECT_FALSE(off_main_thread);
    EXPECT_TRUE(app.errors.empty());
}

}  // namespace

namespace {

// No sound server when the engine is made and first started; the server started afterwards is the
// output of the next start, whose stream runs (the reports come from its audio callback).
TEST(RealPaJack, AServerStartedAfterTheEngineIsTheOutputOfTheNextStart) {
    RVX_REQUIRE_REAL_PA();
    setenv("PULSE_SERVER", "unix:/nonexistent/rvx-pulse", 1);  // no other output to fall back on
    JackServer jack;
    jack.export_default_server();
    ASSERT_TRUE(jack.route_alsa_default());  // ALSA's default leads to the server, not running yet
    TestApp app;
    RecordingSampleReader reader;
    auto visual = std::make_shared<RecordingVisualClicker>();
    app.app.set_visual_clicker(visual);
    auto engine = RytmoClickerPA::create();
    if (starts_with_an_output(*engine, 240, {2, 1, 1, 1}, 8))
        GTEST_SKIP() << "an audio output other than the private server was found";
    engine->stop();
    ASSERT_TRUE(wait_until([&] { return app.errors.size() == 1; }));
    EXPECT_EQ(visual->size(), 0u);

    if (!jack.start()) GTEST_SKIP() << jack.error();
    engine->start(240, {2, 1, 1, 1}, 8);
    EXPECT_TRUE(engine->output_ok());
    ASSERT_TRUE(wait_until([&] { return visual->size() >= 8; }, 10000));
    engine->stop();
    engine->destroy();
    app.app.set_visual_clicker(nullptr);
    const auto u = visual->updates();
    EXPECT_EQ(std::vector(u.begin(), u.begin() + 5),
              (std::vector<std::pair<int, int>>{{1, 2}, {2, 1}, {3, 1}, {4, 1}, {1, 2}}));
    process_events();
    EXPECT_EQ(app.errors.size(), 1u);
}

}  // namespace
