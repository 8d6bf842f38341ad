// The Qt Multimedia sound player when its PulseAudio server goes away while it plays. A program of
// its own: Qt Multimedia never connects again to a server it lost.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "appcode/utils/sound_player.h"
#include "support/pulse_server.h"
#include "support/test_support.h"

namespace {

// The player says it has no output, takes sounds silently and stops without hanging (ctest's
// timeout catches a hang in the sink's stop).
TEST(SoundPlayerPulseGone, AServerThatGoesAwayLeavesThePlayerWithoutOutput) {
    rvx::test::PulseServer pulse;
    if (!pulse.ok()) GTEST_SKIP() << "no private PulseAudio server";
    auto player = rvx::make_sound_player();
    ASSERT_TRUE(player->has_output());
    player->load(1, std::vector<float>(48000, 0.5f));
    player->play(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pulse.stop();
    EXPECT_TRUE(rvx::test::wait_until([&] { return !player->has_output(); }, 5000));
    player->play(1);
    player.reset();
}

}  // namespace
