// Click state, setters and the renderer of the native click engine. No PortAudio, Python or Qt here:
// the renderer is a pure function of the published state and the output buffer.
#pragma once
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <span>
#include <sstream>
#include <thread>
#include <vector>

#include "triple_buffer.h"

namespace rvx {

// One click as the renderer saw it: frame of its first sample since the start, 1-based pattern
// position and strength (the sound id it played; 0 and ids without a sound are silent), and the
// grid's denominator (tempo × division, clamped) and pattern length it began with.
struct ClickReport {
    std::uint64_t frame = 0;
    std::uint8_t position = 0;
    std::uint8_t strength = 0;
    std::uint8_t clickCount = 0;
    std::uint32_t denominator = 0;
};

// Receives click reports on the reporting side, never on the audio thread.
class ClickSink {
public:
    virtual ~ClickSink() = default;
    virtual void click(const ClickReport& report) = 0;
};

// The click grid in exact rational arithmetic. A click lasts N / D frames, with
// N = 48000 × 60 × 4 and D = bpm × division; click k of a run starts at the frame nearest to
// k × N / D (halves round up), so no click strays more than half a frame and nothing drifts.
class ClickGrid {
public:
    static constexpr std::uint64_t kNumerator = 48000ull * 60 * 4;
    static constexpr std::uint32_t kMaxFramesPerClick = 144000;  // 3 s
    // D clamped so that a click lasts from 1 to kMaxFramesPerClick frames; a tempo or division
    // of 0 therefore gives the longest click, never a division by zero.
    static constexpr std::uint32_t kMinDenominator = kNumerator / kMaxFramesPerClick;  // 80
    static constexpr std::uint32_t kMaxDenominator = kNumerator;

    static std::uint32_t denominator(std::uint16_t bpm, std::uint8_t division) {
        std::uint64_t d = std::uint64_t(bpm) * division;
        if (d < kMinDenominator) d = kMinDenominator;
        if (d > kMaxDenominator) d = kMaxDenominator;
        return std::uint32_t(d);
    }
    // The period rounded to the nearest frame.
    static std::uint32_t rounded_period(std::uint32_t d) { return std::uint32_t((2 * kNumerator + d) / (2 * d)); }

    // Anchors click 0 at the next click to begin.
    void restart(std::uint32_t d) {
        twice_d_ = 2 * std::uint64_t(d);
        whole_ = 2 * kNumerator / twice_d_;
        part_ = 2 * kNumerator % twice_d_;
        remainder_ = d;
    }
    // Length in frames of the next click of the run: floor((remainder + 2N) / 2d), without a
    // division on the audio thread (remainder + part < 4d).
    std::uint32_t next_length() {
        std::uint64_t len = whole_;
        remainder_ += part_;
        if (remainder_ >= twice_d_) {
            remainder_ -= twice_d_;
            ++len;
        }
        return std::uint32_t(len);
    }

private:
    std::uint64_t twice_d_ = 960;
    std::uint64_t whole_ = 2 * kNumerator / 960;
    std::uint64_t part_ = 2 * kNumerator % 960;
    std::uint64_t remainder_ = 480;
};

class RytmoclickerBase {
public:
    static constexpr std::uint16_t waveSize = 2048;
    static constexpr std::size_t kMaxClicks = 32;
    static constexpr std::size_t kReportCapacity = 1024;

    RytmoclickerBase();
    ~RytmoclickerBase();
    RytmoclickerBase(const RytmoclickerBase&) = delete;
    RytmoclickerBase& operator=(const RytmoclickerBase&) = delete;

    // Caller's side. Every setter prepares the state and hands it to the audio thread, which takes
    // it at its next buffer.
    void setBPM(std::uint16_t bpm);
    void setDivision(std::uint8_t division);
    // Keeps the first kMaxClicks strengths; an empty list keeps the stored strengths and makes every
    // click play the first of them at position 1.
    void setClicks(std::span<const std::uint8_t> clicks);
    // The three together, handed over as one state: no buffer sees a part of them.
    void setSong(std::uint16_t bpm, std::span<const std::uint8_t> clicks, std::uint8_t division);
    // Copies at most waveSize samples to the start of the id's slot; the rest of the slot keeps
    // what it held.
    void assignFloatAudio(std::uint8_t id, std::span<const float> samples);
    // Replaces the sink (nullptr: none). The same sink again changes nothing.
    void setCallback(std::shared_ptr<ClickSink> sink);
    std::shared_ptr<ClickSink> callback() const;

    template <typename... Args>
    void debugPrint(const Args&... args) const {
        if (!debugEnabled_) return;
        std::ostringstream line;
        (line << ... << args);
        line << '\n';
        const std::string text = line.str();
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }

    // Caller's side view of the state.
    std::uint32_t framesPerClick() const { return framesPerClick_; }
    std::uint16_t bpm() const { return params_.bpm; }
    std::uint8_t division() const { return params_.division; }
    std::uint8_t clickCount() const { return params_.clickCount; }
    const std::array<std::uint8_t, kMaxClicks>& clicks() const { return params_.clicks; }
    bool running() const { return running_; }
    bool debugEnabled() const { return debugEnabled_; }
    // The samples of a sound slot (waveSize of them), or nullptr when the id has none.
    const float* soundSlot(std::uint8_t id) const;

    // Makes the audio thread play from pattern position 1 at its next buffer, or go silent.
    void beginPlayback();
    void endPlayback();

    // Audio thread: renders `frames` mono frames. Never allocates, locks or blocks.
    void render(float* out, std::size_t frames) noexcept;

    // Reporting side: hands every queued report to the sink, on the calling thread; returns how
    // many were taken. With the reporting thread running, only that thread calls it.
    std::size_t deliverReports();
    // Reports the renderer dropped because the queue was full.
    std::uint64_t droppedReports() const;

    // The reporting thread: waits for reports and delivers them.
    void startReporter();
    // Ends the reporting thread; waits for a report in progress unless called from that thread.
    void stopReporter();
    // Waits (at most timeout_ms) until every report rendered so far has been delivered. Returns at
    // once on the reporting thread itself, where waiting would never end.
    bool waitReportsDelivered(int timeout_ms);

protected:
    void setDebugEnabled(bool on) { debugEnabled_ = on; }
    void setRunning(bool on) { running_ = on; }

private:
    struct Sound {
        float samples[waveSize];
    };
    struct Params {
        std::uint16_t bpm = 120;
        std::uint8_t division = 4;
        std::uint8_t clickCount = 4;
        std::array<std::uint8_t, kMaxClicks> clicks{2, 1, 1, 1};
        std::uint32_t denominator = 480;
        std::uint32_t startGeneration = 0;
        bool playing = false;
    };
    struct ReportChannel;

    void publish();  // with controlMutex_ held
    void recompute();
    void storeClicks(std::span<const std::uint8_t> clicks);  // with controlMutex_ held
    void reclaimSounds();
    void applyParams(const Params& p) noexcept;
    void beginClick(std::size_t frameInBuffer) noexcept;
    const Sound* acquireSound(std::uint8_t id) noexcept;

    // Caller's side.
    mutable std::mutex controlMutex_;
    Params params_;
    std::uint32_t framesPerClick_ = 24000;
    bool running_ = false;
    bool debugEnabled_ = false;
    std::vector<const Sound*> retiredSounds_;

    // Shared between the sides.
    TripleBuffer<Params> handover_;
    std::array<std::atomic<const Sound*>, 256> sounds_{};
    std::atomic<const Sound*> soundInUse_{nullptr};  // hazard pointer of the audio thread
    std::shared_ptr<ReportChannel> channel_;
    std::thread reporter_;

    // Audio thread only.
    const Params* live_ = nullptr;
    ClickGrid grid_;
    std::uint32_t liveDenominator_ = 0;
    std::uint32_t seenGeneration_ = 0;
    std::uint32_t frameCounter_ = 0;
    std::uint32_t clickLength_ = 24000;
    std::uint8_t clickIndex_ = 1;
    std::uint8_t currentStrength_ = 1;
    bool newClick_ = true;
    const Sound* currentSound_ = nullptr;
    std::uint64_t framesPlayed_ = 0;
};

}  // namespace rvx
