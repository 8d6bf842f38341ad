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
    ScopedSampleReader reader;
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
