// The Qt Multimedia sound player on a private PulseAudio server with a null sink.
#include <gtest/gtest.h>

#include <thread>

#include "appcode/utils/sound_player.h"
#include "support/pulse_server.h"
#include "support/test_support.h"

namespace {

// What the player plays from another thread reaches the sink whole: the null sink's monitor hears
// the sound from its first sample, also when it is started as soon as the player exists.
TEST(SoundPlayerPulse, PlaysOnTheNullSinkFromAnotherThread) {
    rvx::test::PulseServer pulse;
    if (!pulse.ok()) GTEST_SKIP() << "no private PulseAudio server";
    rvx::test::NullSinkRecorder recorder;
    ASSERT_TRUE(recorder.ok());
    ASSERT_TRUE(rvx::test::wait_until([&] { return recorder.samples() >= 4800; }, 10000));
    auto player = rvx::make_sound_player();
    ASSERT_TRUE(player->has_output());
    std::vector<float> sound(2048, 0.1f);
    sound[0] = 0.75f;  // lost if the stream drops the sound's start
    player->load(2, sound);
    std::thread([&] { player->play(2); }).join();  // at once, while the stream has just started
    EXPECT_TRUE(rvx::test::wait_until([&] { return recorder.peak() > 0.7f; }, 5000)) << recorder.peak();
    player.reset();  // stops the sink on its thread
}

}  // namespace
