// A new song while the click runs, on a real PortAudio stream: ALSA's null device, which nothing
// paces, so the audio thread renders buffer after buffer while the song changes.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "rytmoclicker_pa.h"
#include "support/test_support.h"

namespace {

using namespace std::chrono_literals;

struct Song {
    std::uint16_t bpm;
    std::uint8_t division;
    std::vector<std::uint8_t> pattern;

    // The click began with this song's tempo, division and pattern, all three.
    bool began(const rvx::ClickReport& r) const {
        return r.denominator == rvx::ClickGrid::denominator(bpm, division) && r.clickCount == pattern.size() &&
               r.position >= 1 && r.position <= pattern.size() && r.strength == pattern[r.position - 1];
    }
};

class Recorder : public rvx::ClickSink {
public:
    void click(const rvx::ClickReport& report) override {
        {
            std::lock_guard lock(mutex_);
            reports_.push_back(report);
        }
        arrived_.notify_all();
    }
    std::size_t size() {
        std::lock_guard lock(mutex_);
        return reports_.size();
    }
    // Waits for a click of song reported after the first `from`.
    bool wait_for(const Song& song, std::size_t from) {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, 5s, [&] {
            for (std::size_t i = from; i < reports_.size(); ++i)
                if (song.began(reports_[i])) return true;
            return false;
        });
    }
    std::vector<rvx::ClickReport> reports() {
        std::lock_guard lock(mutex_);
        return reports_;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<rvx::ClickReport> reports_;
};

// Mended: the three values reached the audio thread one by one, so a click could begin with the
// new tempo and the old pattern or division.
TEST(SongChange, EveryClickBeginsWithOneSongsTempoPatternAndDivision) {
    setenv("JACK_NO_START_SERVER", "1", 1);
    setenv("JACK_DEFAULT_SERVER", "rvx-no-such-server", 1);
    rvx::test::use_alsa_default("pcm.!default { type null }");
    // Every pairing of one song's values with the other's gives a grid or pattern of neither.
    const Song songs[] = {{150, 4, {3, 1, 2}}, {200, 8, {2, 0, 1, 1}}};
    auto recorder = std::make_shared<Recorder>();
    rvx::RytmoclickerPA engine;
    engine.initializeAudio(false);
    ASSERT_TRUE(engine.streamOpen());
    engine.setCallback(recorder);
    auto change_to = [&](const Song& s) { engine.setSong(s.bpm, s.pattern, s.division); };
    change_to(songs[0]);
    engine.startMetronome();
    ASSERT_TRUE(recorder->wait_for(songs[0], 0));
    constexpr int kChanges = 1000;
    for (int i = 1; i <= kChanges; ++i) {
        const std::size_t from = recorder->size();
        change_to(songs[i % 2]);
        ASSERT_TRUE(recorder->wait_for(songs[i % 2], from)) << "change " << i;
    }
    engine.stopMetronome();
    engine.destroyAudio();

    const std::vector<rvx::ClickReport> reports = recorder->reports();
    int mixed = 0;
    for (const rvx::ClickReport& r : reports) mixed += !songs[0].began(r) && !songs[1].began(r);
    EXPECT_EQ(engine.droppedReports(), 0u);
    EXPECT_EQ(mixed, 0) << "clicks of no one song among " << reports.size() << " over " << kChanges << " changes";
}

}  // namespace
