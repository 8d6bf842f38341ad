// The renderer driven offline on 128-frame buffers: grid, samples, reports, changes while playing.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "rytmoclicker_base.h"

namespace rvx {
namespace {

constexpr std::size_t kBuffer = 128;
// The distance between clicks is kN / (bpm × division) frames: at 120 and 4 it is 11520000 / 480 =
// 24000. The quotient is often not whole, so ideal_onset works from k each time. Adding a rounded
// length again and again would drift.
constexpr std::uint64_t kN = ClickGrid::kNumerator;

// Frame at which click k of a run at denominator d should start: the nearest to k × N / d.
std::uint64_t ideal_onset(std::uint64_t k, std::uint64_t d) { return (2 * k * kN + d) / (2 * d); }

// render() only queues its reports. They arrive here, in click order, when the test calls
// deliverReports().
class Collector : public ClickSink {
public:
    void click(const ClickReport& r) override { reports.push_back(r); }
    std::vector<ClickReport> reports;
};

// Sounds whose samples tell strength and offset apart: strength s, sample i -> s + i / 4096.
float sample_value(int strength, std::size_t i) { return float(strength) + float(i) / 4096.0f; }

// Drives the engine by hand without an audio device, so the test decides how many frames pass.
// Strengths 1 to 3 have sounds; 0 and the rest have none unless a test assigns one.
struct Renderer : ::testing::Test {
    RytmoclickerBase engine;
    std::shared_ptr<Collector> sink = std::make_shared<Collector>();
    std::vector<float> out;  // everything rendered since start()

    void SetUp() override {
        engine.setCallback(sink);
        for (int s = 1; s <= 3; ++s) {
            std::vector<float> wave(RytmoclickerBase::waveSize);
            // Steps of 1/4096 are exact in a float, so samples can be compared with ==. The wave
            // is shorter than 4096 samples, so values of one strength never reach those of the
            // next.
            for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = sample_value(s, i);
            engine.assignFloatAudio(std::uint8_t(s), wave);
        }
    }
    // Frame numbers begin at 0 again with each run. Dropping the old output and reports here keeps
    // index i of out equal to frame i of the current run.
    void start() {
        engine.beginPlayback();
        out.clear();
        sink->reports.clear();
    }
    // Renders whole buffers, at least `frames` frames.
    void render_frames(std::size_t frames) {
        const std::size_t from = out.size();
        // Rounds up to whole buffers: 130 becomes (130 + 127) / 128 × 128 = 256.
        frames = (frames + kBuffer - 1) / kBuffer * kBuffer;
        // Growing can move the samples, so out.data() is taken only after this.
        out.resize(from + frames);
        for (std::size_t done = 0; done < frames; done += kBuffer) engine.render(out.data() + from + done, kBuffer);
        // Reports of all the buffers wait in the queue until here. A long run of very short clicks
        // could therefore overflow it.
        engine.deliverReports();
    }
    // Renders until `count` clicks have been reported (whole buffers).
    void render_clicks(std::size_t count) {
        std::array<float, kBuffer> buf;
        // count is the total since start(), so render_clicks(3) followed by render_clicks(5) adds
        // two clicks. The last buffer may bring more than asked for. On a stopped engine the loop
        // would not end.
        while (sink->reports.size() < count) {
            engine.render(buf.data(), kBuffer);
            out.insert(out.end(), buf.begin(), buf.end());
            engine.deliverReports();
        }
    }
    std::vector<std::uint64_t> onsets() const {
        std::vector<std::uint64_t> v;
        for (const auto& r : sink->reports) v.push_back(r.frame);
        return v;
    }
};

TEST_F(Renderer, EveryTempoAndDivisionFollowsTheExactGridWithTheStrengthsSamples) {
    engine.setClicks(std::vector<std::uint8_t>{3, 1, 0, 2});
    const std::uint8_t pattern[] = {3, 1, 0, 2};
    std::array<float, kBuffer> buf;
    for (int division : {3, 4, 6, 8, 12, 16}) {
        for (int bpm = 30; bpm <= 300; ++bpm) {
            SCOPED_TRACE(testing::Message() << bpm << " bpm, division " << division);
            engine.setBPM(std::uint16_t(bpm));
            engine.setDivision(std::uint8_t(division));
            const std::uint64_t d = std::uint64_t(bpm) * division;
            // The extremes stay within bounds: 30 × 3 gives 128000 frames, below the 144000 limit,
            // and 300 × 16 gives 2400, longer than a sound. So no click is clamped and no sound
            // runs into the next.
            ASSERT_EQ(engine.framesPerClick(), ideal_onset(1, d));
            start();
            constexpr std::uint64_t kClicks = 9;
            // The onset of the tenth click, so nine clicks are checked over their full length,
            // silence included.
            const std::uint64_t frames = ideal_onset(kClicks, d);
            std::uint64_t next = 0;  // index of the click whose onset comes next
            for (std::uint64_t f = 0; f < frames; f += kBuffer) {
                engine.render(buf.data(), kBuffer);
                // The last buffer usually reaches past the checked range, and its tail is skipped.
                for (std::size_t i = 0; i < kBuffer && f + i < frames; ++i) {
                    const std::uint64_t frame = f + i;
                    // Frame 0 is the first onset and raises next to 1 at once, so next - 1 below
                    // is the sounding click and never wraps under zero.
                    if (next < kClicks && frame == ideal_onset(next, d)) ++next;
                    const std::uint64_t offset = frame - ideal_onset(next - 1, d);
                    const int strength = pattern[(next - 1) % 4];
                    const float want =
                        (strength == 0 || offset >= RytmoclickerBase::waveSize) ? 0.0f : sample_value(strength, offset);
                    // Stops at the first wrong sample. A shifted click would otherwise give one
                    // failure for each frame after it.
                    if (buf[i] != want) FAIL() << "frame " << frame << ": " << buf[i] << " instead of " << want;
                }
            }
            engine.deliverReports();
            // The tenth click may already have started in the last buffer, so there can be more
            // than nine.
            ASSERT_GE(sink->reports.size(), kClicks);
            for (std::uint64_t k = 0; k < kClicks; ++k) {
                EXPECT_EQ(sink->reports[k].frame, ideal_onset(k, d));
                EXPECT_EQ(sink->reports[k].position, k % 4 + 1);
                EXPECT_EQ(sink->reports[k].strength, pattern[k % 4]);
            }
        }
    }
}

TEST_F(Renderer, ANewEngineClicksEvery24000FramesWithTheDefaultPattern) {
    start();
    render_clicks(6);
    // Pairs of position and strength. After position 4 the pattern starts over with the accent.
    const std::vector<std::pair<int, int>> expected{{1, 2}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {2, 1}};
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(sink->reports[k].frame, k * 24000);
        EXPECT_EQ(sink->reports[k].position, expected[k].first);
        EXPECT_EQ(sink->reports[k].strength, expected[k].second);
    }
}

struct PeriodCase {
    std::uint16_t bpm;
    std::uint8_t division;
    std::uint32_t frames;
};
class FramesPerClick : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(FramesPerClick, IsTheExactPeriodRoundedOrClampedToTheLongestClick) {
    RytmoclickerBase engine;
    engine.setDivision(GetParam().division);
    engine.setBPM(GetParam().bpm);
    EXPECT_EQ(engine.framesPerClick(), GetParam().frames);
}

// 299 × 3 gives 12842.8 and rounds up to 12843. 20 × 4 gives exactly 144000, the limit itself,
// while 1 × 3 would give 3840000 and is cut to it. 65535 × 255 gives about 0.69, which becomes one
// frame.
INSTANTIATE_TEST_SUITE_P(Table, FramesPerClick,
                         ::testing::Values(PeriodCase{120, 4, 24000}, PeriodCase{150, 4, 19200},
                                           PeriodCase{45, 4, 64000}, PeriodCase{50, 3, 76800},
                                           PeriodCase{300, 16, 2400}, PeriodCase{30, 3, 128000},
                                           PeriodCase{120, 8, 12000}, PeriodCase{299, 3, 12843},
                                           // no interval or longer than 3 s: the 3 s click
                                           PeriodCase{0, 4, 144000}, PeriodCase{120, 0, 144000},
                                           PeriodCase{1, 3, 144000}, PeriodCase{20, 4, 144000},
                                           // faster than one frame: one frame
                                           PeriodCase{65535, 255, 1}));

TEST_F(Renderer, ZeroTempoOrDivisionClicksEveryThreeSecondsNotEveryFrame) {
    for (auto [bpm, division] : {std::pair{0, 4}, std::pair{120, 0}}) {
        engine.setBPM(std::uint16_t(bpm));
        engine.setDivision(std::uint8_t(division));
        start();
        // The third click starts at frame 288000, exactly where a buffer begins, so one more
        // buffer is needed to see it.
        render_frames(144000 * 2 + kBuffer);
        EXPECT_EQ(onsets(), (std::vector<std::uint64_t>{0, 144000, 288000}));
    }
}

TEST_F(Renderer, OneFrameClicksNeverLastZeroFramesAndAFullQueueDropsReports) {
    engine.setBPM(65535);
    engine.setDivision(255);
    start();
    std::array<float, kBuffer> buf;
    // Four buffers beyond the whole ones that fit, so more than 384 one-frame clicks find the
    // queue full.
    const std::size_t buffers = RytmoclickerBase::kReportCapacity / kBuffer + 4;
    // Nothing is delivered inside the loop. Emptying the queue in between would keep it from
    // filling.
    for (std::size_t b = 0; b < buffers; ++b) engine.render(buf.data(), kBuffer);
    EXPECT_EQ(engine.deliverReports(), RytmoclickerBase::kReportCapacity);
    EXPECT_EQ(engine.droppedReports(), buffers * kBuffer - RytmoclickerBase::kReportCapacity);
    // The kept reports are the oldest, without gaps: when the queue is full the new report is
    // dropped, not a waiting one.
    for (std::size_t k = 0; k < sink->reports.size(); ++k) ASSERT_EQ(sink->reports[k].frame, k);
}

TEST_F(Renderer, SilentBeatsAreReportedAndStaySilent) {
    engine.setClicks(std::vector<std::uint8_t>{0, 2, 7});  // 7 has no sound either
    start();
    render_clicks(4);
    ASSERT_GE(sink->reports.size(), 4u);
    EXPECT_EQ(sink->reports[0].position, 1);
    EXPECT_EQ(sink->reports[0].strength, 0);
    EXPECT_EQ(sink->reports[2].strength, 7);
    // Each beat lasts 24000 frames here, so this range is the whole first beat. The sound of the
    // second must begin exactly at frame 24000, and the third is silent again.
    for (std::size_t i = 0; i < 24000; ++i) ASSERT_EQ(out[i], 0.0f);
    EXPECT_EQ(out[24000], sample_value(2, 0));
    for (std::size_t i = 48000; i < 72000; ++i) ASSERT_EQ(out[i], 0.0f);
}

TEST_F(Renderer, PatternBounds) {
    // 40 strengths: the first 32 are kept, and positions never pass 32.
    std::vector<std::uint8_t> forty(40, 1);
    forty[31] = 3;
    // If strengths past the limit were kept, click 33 would be position 33 with strength 2.
    // Strength 1 at position 1 shows that the pattern wrapped after 32.
    forty[32] = 2;
    engine.setClicks(forty);
    EXPECT_EQ(engine.clickCount(), 32);
    engine.setBPM(300);
    engine.setDivision(16);
    start();
    render_clicks(34);
    EXPECT_EQ(sink->reports[31].position, 32);
    EXPECT_EQ(sink->reports[31].strength, 3);
    EXPECT_EQ(sink->reports[32].position, 1);
    EXPECT_EQ(sink->reports[32].strength, 1);

    // An empty list keeps the strengths and plays the first at position 1.
    engine.setClicks(std::vector<std::uint8_t>{2, 1, 1});
    engine.setClicks(std::vector<std::uint8_t>{});
    start();
    render_clicks(3);
    for (const auto& r : sink->reports) {
        EXPECT_EQ(r.position, 1);
        EXPECT_EQ(r.strength, 2);
    }
}

TEST_F(Renderer, SoundSlotsTruncateAndKeepTheOldTail) {
    // One sample more than a slot holds, so the last sample kept is number 2047.
    std::vector<float> long_wave(2049, 0.5f);
    engine.assignFloatAudio(9, long_wave);
    const float* slot = engine.soundSlot(9);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot[2047], 0.5f);

    engine.assignFloatAudio(1, std::vector<float>(100, -1.0f));
    slot = engine.soundSlot(1);
    EXPECT_EQ(slot[99], -1.0f);
    // The 100 new samples replace the start only. From sample 100 on, the wave from SetUp is still
    // there.
    EXPECT_EQ(slot[100], sample_value(1, 100));
    EXPECT_EQ(engine.soundSlot(4), nullptr);
}

TEST_F(Renderer, ASoundReplacedWhileSoundingChangesOnlyTheNextClick) {
    engine.setClicks(std::vector<std::uint8_t>{1});
    engine.setBPM(300);
    engine.setDivision(16);  // 2400 frames
    start();
    // Four buffers, which end well inside the first sound, so both replacements happen while it is
    // being played.
    render_frames(512);
    engine.assignFloatAudio(1, std::vector<float>(RytmoclickerBase::waveSize, 0.25f));
    engine.assignFloatAudio(1, std::vector<float>(RytmoclickerBase::waveSize, 0.75f));  // frees the middle one
    render_frames(2400 * 2);
    // This frame is rendered after the replacement, yet comes from the old sound. Its samples must
    // therefore stay alive until the click is over.
    EXPECT_EQ(out[1000], sample_value(1, 1000));  // the sounding click keeps its samples
    EXPECT_EQ(out[2400], 0.75f);
    EXPECT_EQ(out[4800], 0.75f);
}

// Changes while playing take effect at the next buffer.
struct ChangeCase {
    const char* name;
    // Must be a multiple of 128, since render_frames rounds up and the change would otherwise come
    // later than the table says.
    std::size_t frames_before;      // rendered at 120/4 before the change
    std::uint16_t bpm;              // after the change
    std::uint8_t division;
    std::vector<std::uint64_t> onsets;  // of the first clicks, with the change in place
};
class MidRunChange : public Renderer, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(MidRunChange, ReanchorsTheGridAtTheSoundingClick) {
    const ChangeCase& c = GetParam();
    start();
    render_frames(c.frames_before);
    // Both setters run before the next buffer, so the renderer meets the new tempo and division
    // together and no click gets the length of a half-made change.
    engine.setBPM(c.bpm);
    engine.setDivision(c.division);
    render_frames(c.onsets.back() + 1 - c.frames_before + kBuffer);
    std::vector<std::uint64_t> got = onsets();
    // Onsets past the end of the table are cut off. If too few came, the size stays smaller and
    // the comparison fails.
    got.resize(std::min(got.size(), c.onsets.size()));
    EXPECT_EQ(got, c.onsets);
}

// In "passed" the new length is 12000, but 20096 frames have gone by, so the next click starts at
// once and the grid continues from there: 20096 + 12000 = 32096. In "faster" the fourth onset is 3
// × 12842.8 rounded, 38528, and not 3 × 12843 = 38529.
INSTANTIATE_TEST_SUITE_P(
    Table, MidRunChange,
    ::testing::Values(
        // slower: the sounding click stretches to the new length
        ChangeCase{"slower", 1280, 60, 4, {0, 48000, 96000}},
        // faster, not yet passed: the click ends at the new length, later ones on the new grid
        ChangeCase{"faster", 1280, 299, 3, {0, 12843, 25686, 38528}},
        // faster, already passed: the next click starts at the next buffer
        ChangeCase{"passed", 20096, 240, 4, {0, 20096, 32096}},
        ChangeCase{"division", 24064, 120, 8, {0, 24000, 36000, 48000}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Renderer, ShorterPatternWrapsAndStartResetsThePosition) {
    start();
    render_clicks(3);  // positions 1, 2, 3 played; 4 is due
    // Position 4 no longer exists in the new pattern, so the click that was due there is played as
    // position 1.
    engine.setClicks(std::vector<std::uint8_t>{3, 2, 1});
    render_clicks(5);
    EXPECT_EQ(sink->reports[3].position, 1);
    EXPECT_EQ(sink->reports[3].strength, 3);
    EXPECT_EQ(sink->reports[4].position, 2);

    start();
    render_frames(kBuffer);
    ASSERT_EQ(sink->reports.size(), 1u);
    EXPECT_EQ(sink->reports[0].position, 1);
    EXPECT_EQ(sink->reports[0].frame, 0u);
}

TEST_F(Renderer, StoppedEngineRendersSilenceAndReportsNothing) {
    start();
    render_frames(kBuffer);
    engine.endPlayback();
    sink->reports.clear();
    // Two full click lengths, so a renderer that kept running would show both sound and reports.
    render_frames(48000);
    EXPECT_TRUE(sink->reports.empty());
    for (std::size_t i = kBuffer; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f);
}

TEST_F(Renderer, BuffersOfAnySizeGiveTheSameOnsets) {
    engine.setBPM(299);
    engine.setDivision(3);
    start();
    std::vector<float> buf(1000);
    std::uint64_t frames = 0;
    // Most of these sizes do not divide a click length, so onsets fall anywhere inside a buffer.
    // The largest, 1000, is the size of buf.
    for (std::size_t size : {1u, 7u, 128u, 1000u, 333u, 64u}) {
        for (int i = 0; i < 40; ++i, frames += size) engine.render(buf.data(), size);
    }
    engine.deliverReports();
    std::uint64_t k = 0;
    for (; ideal_onset(k, 897) < frames; ++k) {
        ASSERT_LT(k, sink->reports.size());
        EXPECT_EQ(sink->reports[k].frame, ideal_onset(k, 897));
    }
    // The loop proves that no click within the rendered frames is missing; this proves that there
    // is none too many.
    EXPECT_EQ(sink->reports.size(), k);
}

}  // namespace
}  // namespace rvx
