// The Qt Multimedia sound player with no audio server: silent, never a crash.
#include <gtest/gtest.h>

#include <cstdlib>

#include "appcode/utils/sound_player.h"
#include "support/test_support.h"

TEST(SoundPlayerNoDevice, LoadsAndPlaysSilently) {
    setenv("PULSE_SERVER", "unix:/nonexistent/rvx-pulse", 1);
    auto player = rvx::make_sound_player();
    if (player->has_output()) GTEST_SKIP() << "an audio output exists here";
    player->load(1, std::vector<float>(480, 0.5f));
    EXPECT_TRUE(player->has_sound(1));
    for (int i = 0; i < 1000; ++i) player->play(1);  // nothing piles up without an output
    player->play(7);
    player.reset();
}
