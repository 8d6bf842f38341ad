// The PortAudio engine on the real rytmoclicker_pa library, through ALSA's null device (unpaced).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "appcode/utils/clickers/native.h"
#include "support/test_support.h"
#include "utils/clickers/clicker_test_support.h"
#include "utils/clickers/real_pa_support.h"

using namespace rvx;
using namespace rvx::test;

namespace {

class RealPaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        use_alsa_default("pcm.!default { type null }");
        setenv("JACK_NO_START_SERVER", "1", 1);
        setenv("JACK_DEFAULT_SERVER", "rvx-no-such-server", 1);
    }
    void SetUp() override {
        RVX_SKIP_WITHOUT_REAL_PA();
        app.app.set_visual_clicker(visual);
    }
    void TearDown() override { app.app.set_visual_clicker(nullptr); }
    // Waits for the `n` reports that follow the first `from` and returns them. The unpaced null
    // device may report before the caller looks, so a run's first clicks are counted from before it.
    std::vector<std::pair<int, int>> reports_from(size_t from, size_t n) {
        EXPECT_TRUE(wait_until([&] { return visual->size() >= from + n; }));
        const auto u = visual->updates();
        return std::vector(u.begin() + static_cast<long>(from), u.begin() + static_cast<long>(from + n));
    }
    ScopedModuleFolder folder{real_pa_dir()};
    TestApp app;
    RecordingSampleReader reader;
    std::shared_ptr<RecordingVisualClicker> visual = std::make_shared<RecordingVisualClicker>();
};

TEST_F(RealPaTest, PlaysReportsRetunesStopsAndComesBackAfterRecreation) {
    auto engine = RytmoClickerPA::create();
    ASSERT_TRUE(engine->has_native_engine());
    const size_t first = visual->size();
    engine->start(120, {2, 1, 1, 1}, 4);
    ASSERT_TRUE(engine->output_ok());
    EXPECT_EQ(reports_from(first, 5), (std::vector<std::pair<int, int>>{{1, 2}, {2, 1}, {3, 1}, {4, 1}, {1, 2}}));

    engine->set_clicks({3, 0});  // retuned while playing: no restart, the new pattern comes round
    engine->set_bpm(300);
    engine->set_division(16);
    ASSERT_TRUE(wait_until([&] {
        const auto u = visual->updates();
        return u.size() >= 2 && u[u.size() - 2] == std::pair{1, 3} && u.back() == std::pair{2, 0};
    }));
    EXPECT_TRUE(engine->output_ok());

    engine->stop();
    QThread::msleep(50);
    const size_t after_stop = visual->size();
    QThread::msleep(100);
    EXPECT_EQ(visual->size(), after_stop) << "clicks reported after stop";

    // The concert tab still holds the engine across a rebuild: the same object plays again.
    auto held = engine;
    engine->destroy();
    engine.reset();
    auto again = RytmoClickerPA::create();
    EXPECT_EQ(again.get(), held.get());
    const size_t before = visual->size();
    held->start(120, {2, 1, 1, 1}, 4);
    ASSERT_TRUE(wait_until([&] { return visual->size() >= before + 2; }));
    EXPECT_EQ(visual->updates()[before], (std::pair{1, 2}));
    held->stop();
    held->destroy();
    EXPECT_TRUE(app.errors.empty());
}

TEST_F(RealPaTest, NoVisualClickerWhileClicksArrive) {
    app.app.set_visual_clicker(nullptr);
    auto engine = RytmoClickerPA::create();
    engine->start(300, {2, 1}, 16);
    QThread::msleep(100);
    EXPECT_TRUE(engine->output_ok());
    engine->stop();
    engine->destroy();
}

}  // namespace
