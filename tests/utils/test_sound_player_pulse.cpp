// The Qt Multimedia sound player on a private PulseAudio server with a null sink.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "appcode/utils/sound_player.h"
#include "support/pulse_server.h"
#include "support/test_support.h"

namespace {

// Qt Multimedia keeps to the first sound server it connects to: the tests share one.
class SoundPlayerPulse : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pulse = new rvx::test::PulseServer; }
    static void TearDownTestSuite() {
        delete pulse;
        pulse = nullptr;
    }
    void SetUp() override {
        if (!pulse->ok()) GTEST_SKIP() << "no private PulseAudio server";
    }
    static rvx::test::PulseServer* pulse;
};
rvx::test::PulseServer* SoundPlayerPulse::pulse = nullptr;

// What the player plays from another thread reaches the sink whole: the null sink's monitor hears
// the sound from its first sample, also when it is started as soon as the player exists.
TEST_F(SoundPlayerPulse, PlaysOnTheNullSinkFromAnotherThread) {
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

// Sounds handed over one by one from another thread, each a little ahead of its time, sound at the
// samples of their times: the recording has them as far apart as their times (to a quarter of a
// millisecond), though the sink takes the stream in pieces of its own size. Before, each sound
// started with the next 16 kB the sink pulled, up to 85 ms late.
TEST_F(SoundPlayerPulse, EachSoundStartsAtTheSampleOfItsTime) {
    rvx::test::NullSinkRecorder recorder(true);
    ASSERT_TRUE(recorder.ok());
    ASSERT_TRUE(rvx::test::wait_until([&] { return recorder.samples() >= 4800; }, 10000));
    auto player = rvx::make_sound_player();
    ASSERT_TRUE(player->has_output());
    player->load(1, std::vector<float>(480, 0.5f));
    using Clock = rvx::SoundPlayer::Clock;
    constexpr int kSounds = 10;
    const auto apart = std::chrono::microseconds(48'125);  // 2310 samples: no multiple of the sink's pieces
    const Clock::time_point first = Clock::now() + std::chrono::milliseconds(200);
    std::thread worker([&] {
        for (int k = 0; k < kSounds; ++k) {
            std::this_thread::sleep_until(first + k * apart - std::chrono::milliseconds(20));
            player->play_at(1, first + k * apart);
        }
    });
    const auto count_onsets = [&] {
        std::vector<size_t> onsets;
        const std::vector<float>& s = recorder.recording();
        for (size_t i = 0; i < s.size(); ++i)
            if (s[i] > 0.25f && (i == 0 || s[i - 1] <= 0.25f)) onsets.push_back(i);
        return onsets;
    };
    EXPECT_TRUE(rvx::test::wait_until([&] { return count_onsets().size() >= kSounds; }, 10000));
    worker.join();
    const std::vector<size_t> onsets = count_onsets();
    ASSERT_EQ(onsets.size(), size_t(kSounds));
    for (size_t k = 1; k < onsets.size(); ++k)
        EXPECT_NEAR(static_cast<double>(onsets[k] - onsets[k - 1]), 2310.0, 12.0) << "sound " << k;  // 0.25 ms
    player.reset();
}

}  // namespace
