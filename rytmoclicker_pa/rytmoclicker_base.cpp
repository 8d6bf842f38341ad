#include "rytmoclicker_base.h"

#include <pthread.h>
#include <semaphore.h>
#include <time.h>

#include <algorithm>
#include <boost/lockfree/spsc_queue.hpp>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace rvx {

// What the renderer hands to the reporting side. Owned jointly by the engine and the reporting
// thread, so a thread told to end from inside its own report can finish after the engine is gone.
struct RytmoclickerBase::ReportChannel {
    boost::lockfree::spsc_queue<ClickReport, boost::lockfree::capacity<kReportCapacity>> queue;
    // The audio thread only pushes and stores: waking a thread would cost a system call in the
    // callback. While the engine plays, the reporting thread sleeps until just before the grid
    // brings the next click, then looks every millisecond until it came; otherwise it sleeps on
    // `wake`. The caller's side posts `wake` at every change of the settings, at a start and to
    // drain, which ends any sleep.
    sem_t wake;
    std::atomic<bool> active{false};
    std::atomic<std::uint64_t> pushed{0};
    std::atomic<std::uint64_t> dropped{0};
    std::atomic<std::uint64_t> delivered{0};
    std::atomic<bool> quit{false};
    std::atomic<std::thread::id> reporterId{};

    // Where the audio thread stands, stored after every buffer it rendered while playing.
    std::atomic<std::uint64_t> renders{0};
    std::atomic<std::uint64_t> renderedFrames{0};
    std::atomic<std::uint32_t> framesToNextClick{0};
    std::atomic<std::uint32_t> bufferFrames{0};

    // Guards the sink pointer only; never held while a sink runs.
    std::mutex sinkMutex;
    std::shared_ptr<ClickSink> sink;

    std::mutex idleMutex;
    std::condition_variable idle;

    ReportChannel() { sem_init(&wake, 0, 0); }
    ~ReportChannel() { sem_destroy(&wake); }

    std::size_t deliver() {
        std::size_t n = 0;
        ClickReport report;
        std::shared_ptr<ClickSink> target;
        while (queue.pop(report)) {
            if (n == 0) {
                std::lock_guard lock(sinkMutex);
                target = sink;
            }
            if (target) target->click(report);
            ++n;
            delivered.store(delivered.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        }
        if (n) {
            std::lock_guard lock(idleMutex);
            idle.notify_all();
        }
        return n;
    }

    // Audio thread, after a buffer rendered while playing.
    void rendered(std::uint64_t frames, std::uint32_t toNextClick, std::uint32_t bufferSize) noexcept {
        framesToNextClick.store(toNextClick, std::memory_order_relaxed);
        bufferFrames.store(bufferSize, std::memory_order_relaxed);
        renderedFrames.store(frames, std::memory_order_relaxed);
        renders.store(renders.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    // Sleeps until posted or for `length`; true when posted.
    bool sleep(std::chrono::nanoseconds length) {
        timespec until{};
        clock_gettime(CLOCK_MONOTONIC, &until);
        const auto ns = std::int64_t(until.tv_nsec) + length.count();
        until.tv_sec += time_t(ns / 1'000'000'000);
        until.tv_nsec = long(ns % 1'000'000'000);
        while (sem_clockwait(&wake, CLOCK_MONOTONIC, &until) != 0)
            if (errno != EINTR) return false;
        return true;
    }

    // The reporting thread's view of the stream: the frames it rendered by a moment, and how fast.
    struct Pacing {
        std::uint64_t frames = 0;
        std::chrono::steady_clock::time_point at{};
        bool seen = false;
        double rate = kFramesPerSecond;
        // After a post the look-ahead holds from this many renders on, or once these polls are
        // spent (a stream that renders nothing).
        std::uint64_t rendersAfterPost = 0;
        int pollsLeft = 0;
    };

    // While playing: how long the next click leaves before it may be rendered, at least a
    // millisecond. After a post the audio thread may not have taken the new settings yet, so the
    // thread looks every millisecond until it rendered twice since.
    std::chrono::nanoseconds lookAhead(Pacing& p) const {
        using namespace std::chrono;
        const auto now = steady_clock::now();
        const std::uint64_t count = renders.load(std::memory_order_acquire);
        const std::uint64_t frames = renderedFrames.load(std::memory_order_relaxed);
        const std::uint64_t toNext = framesToNextClick.load(std::memory_order_relaxed);
        const std::uint64_t buffer = bufferFrames.load(std::memory_order_relaxed);
        if (!p.seen || frames < p.frames) {  // the first look, or a new start
            p.frames = frames;
            p.at = now;
            p.seen = true;
        } else if (frames > p.frames) {
            // An output that nothing paces renders far faster than real time: follow what it did.
            // Over a short span a paced one may seem fast too, so its rate is judged over 10 ms.
            const double seconds = duration<double>(now - p.at).count();
            const double done = double(frames - p.frames);
            if (done > 2 * kFramesPerSecond * seconds + 2 * double(buffer)) {
                p.rate = done / seconds;
            } else if (seconds >= 0.01) {
                p.rate = kFramesPerSecond;
            }
            if (seconds >= 0.01 || p.rate > kFramesPerSecond) {
                p.frames = frames;
                p.at = now;
            }
        }
        if (count < p.rendersAfterPost && p.pollsLeft > 0) {
            --p.pollsLeft;
            return kPoll;
        }
        // The buffer that holds the click begins up to one buffer before it, and the last render
        // may lie up to one buffer back; a millisecond more for the wake-up itself.
        const std::uint64_t lead = toNext > 2 * buffer ? toNext - 2 * buffer : 0;
        const auto wait = duration_cast<nanoseconds>(duration<double>(double(lead) / p.rate)) - kPoll;
        return std::clamp<nanoseconds>(wait, kPoll, kLongestSleep);
    }

    static void run(std::shared_ptr<ReportChannel> self) {
        self->reporterId.store(std::this_thread::get_id());
        pthread_setname_np(pthread_self(), "rvx-reporter");
        Pacing pacing;
        while (!self->quit.load(std::memory_order_acquire)) {
            if (self->active.load(std::memory_order_acquire)) {
                if (self->sleep(self->lookAhead(pacing))) {
                    pacing.rendersAfterPost = self->renders.load(std::memory_order_acquire) + 2;
                    pacing.pollsLeft = kPollsAfterPost;
                }
            } else {
                while (sem_wait(&self->wake) != 0 && errno == EINTR) {
                }
            }
            if (self->quit.load(std::memory_order_acquire)) break;
            self->deliver();
        }
    }

    static constexpr double kFramesPerSecond = 48000.0;
    static constexpr std::chrono::nanoseconds kPoll = std::chrono::milliseconds(1);
    static constexpr std::chrono::nanoseconds kLongestSleep = std::chrono::seconds(1);
    static constexpr int kPollsAfterPost = 100;
};

RytmoclickerBase::RytmoclickerBase() : channel_(std::make_shared<ReportChannel>()) {
    params_.denominator = ClickGrid::denominator(params_.bpm, params_.division);
    handover_.publish(params_);
}

RytmoclickerBase::~RytmoclickerBase() {
    stopReporter();
    for (auto& slot : sounds_) delete slot.load();
    for (const Sound* s : retiredSounds_) delete s;
    setCallback(nullptr);
}

void RytmoclickerBase::publish() {
    handover_.publish(params_);
    // A sleeping reporting thread looks again: the next click may now come sooner.
    sem_post(&channel_->wake);
}

void RytmoclickerBase::recompute() {
    params_.denominator = ClickGrid::denominator(params_.bpm, params_.division);
    framesPerClick_ = ClickGrid::rounded_period(params_.denominator);
}

void RytmoclickerBase::setBPM(std::uint16_t bpm) {
    {
        std::lock_guard lock(controlMutex_);
        params_.bpm = bpm;
        recompute();
        publish();
    }
    debugPrint("calculating new frames", framesPerClick_);
}

void RytmoclickerBase::setDivision(std::uint8_t division) {
    debugPrint("new division", unsigned(division));
    {
        std::lock_guard lock(controlMutex_);
        params_.division = division;
        recompute();
        publish();
    }
    debugPrint("calculating new frames", framesPerClick_);
}

void RytmoclickerBase::storeClicks(std::span<const std::uint8_t> clicks) {
    const std::size_t count = std::min(clicks.size(), kMaxClicks);
    params_.clickCount = std::uint8_t(count);
    std::copy_n(clicks.begin(), count, params_.clicks.begin());
}

void RytmoclickerBase::setClicks(std::span<const std::uint8_t> clicks) {
    std::lock_guard lock(controlMutex_);
    storeClicks(clicks);
    publish();
}

void RytmoclickerBase::setSong(std::uint16_t bpm, std::span<const std::uint8_t> clicks, std::uint8_t division) {
    {
        std::lock_guard lock(controlMutex_);
        params_.bpm = bpm;
        params_.division = division;
        storeClicks(clicks);
        recompute();
        publish();
    }
    debugPrint("calculating new frames", framesPerClick_);
}

void RytmoclickerBase::assignFloatAudio(std::uint8_t id, std::span<const float> samples) {
    if (samples.size() > waveSize) {
        debugPrint("Wave file too long, have ", samples.size(), " but max size is ", waveSize, ", truncating");
        samples = samples.first(waveSize);
    }
    std::lock_guard lock(controlMutex_);
    // A new slot replaces the old one whole, so the audio thread never reads a half-written sound.
    auto* fresh = new Sound;
    if (const Sound* old = sounds_[id].load()) {
        std::memcpy(fresh->samples, old->samples, sizeof fresh->samples);
    } else {
        std::memset(fresh->samples, 0, sizeof fresh->samples);
    }
    std::copy(samples.begin(), samples.end(), fresh->samples);
    if (const Sound* old = sounds_[id].exchange(fresh)) retiredSounds_.push_back(old);
    reclaimSounds();
}

void RytmoclickerBase::reclaimSounds() {
    const Sound* inUse = soundInUse_.load();
    std::erase_if(retiredSounds_, [inUse](const Sound* s) {
        if (s == inUse) return false;
        delete s;
        return true;
    });
}

const float* RytmoclickerBase::soundSlot(std::uint8_t id) const {
    const Sound* s = sounds_[id].load();
    return s ? s->samples : nullptr;
}

void RytmoclickerBase::setCallback(std::shared_ptr<ClickSink> sink) {
    std::shared_ptr<ClickSink> old;
    {
        std::lock_guard lock(channel_->sinkMutex);
        if (channel_->sink == sink) return;
        old = std::exchange(channel_->sink, std::move(sink));
    }
    // `old` is released here, outside the lock: a sink may need locks of its own to go.
}

std::shared_ptr<ClickSink> RytmoclickerBase::callback() const {
    std::lock_guard lock(channel_->sinkMutex);
    return channel_->sink;
}

void RytmoclickerBase::beginPlayback() {
    std::lock_guard lock(controlMutex_);
    params_.playing = true;
    ++params_.startGeneration;
    publish();
    channel_->active.store(true, std::memory_order_release);
    sem_post(&channel_->wake);
}

void RytmoclickerBase::endPlayback() {
    std::lock_guard lock(controlMutex_);
    params_.playing = false;
    publish();
    channel_->active.store(false, std::memory_order_release);
}

// ---- audio thread ----

const RytmoclickerBase::Sound* RytmoclickerBase::acquireSound(std::uint8_t id) noexcept {
    // Hazard pointer: the caller's side frees a replaced sound only when it is not the one
    // announced here, and the re-check makes sure the announced one was still current.
    const Sound* s;
    do {
        s = sounds_[id].load();
        soundInUse_.store(s);
    } while (s != sounds_[id].load());
    return s;
}

void RytmoclickerBase::applyParams(const Params& p) noexcept {
    if (p.startGeneration != seenGeneration_) {
        seenGeneration_ = p.startGeneration;
        clickIndex_ = 1;
        frameCounter_ = 0;
        newClick_ = true;
        framesPlayed_ = 0;
        grid_.restart(p.denominator);
        liveDenominator_ = p.denominator;
    } else if (p.denominator != liveDenominator_) {
        // A new tempo or division re-anchors the grid at the start of the sounding click: that
        // click takes the new length (or ends at once if already longer), later ones follow it.
        liveDenominator_ = p.denominator;
        grid_.restart(p.denominator);
        if (!newClick_) clickLength_ = grid_.next_length();
    }
}

void RytmoclickerBase::beginClick(std::size_t frameInBuffer) noexcept {
    const Params& p = *live_;
    if (clickIndex_ > p.clickCount) clickIndex_ = 1;
    currentStrength_ = p.clicks[clickIndex_ - 1];
    currentSound_ = acquireSound(currentStrength_);
    const ClickReport report{framesPlayed_ + frameInBuffer, clickIndex_, currentStrength_, p.clickCount,
                             p.denominator};
    // Single writer: a plain store, no locked read-modify-write on the audio thread.
    std::atomic<std::uint64_t>& counter = channel_->queue.push(report) ? channel_->pushed : channel_->dropped;
    counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    ++clickIndex_;
    newClick_ = false;
    frameCounter_ = 0;
    clickLength_ = grid_.next_length();
}

void RytmoclickerBase::render(float* out, std::size_t frames) noexcept {
    bool changed = false;
    live_ = &handover_.read(&changed);
    if (changed) applyParams(*live_);
    if (!live_->playing) {
        std::memset(out, 0, frames * sizeof(float));
        return;
    }
    std::size_t i = 0;
    while (i < frames) {
        if (newClick_ || frameCounter_ >= clickLength_) beginClick(i);
        const std::size_t run = std::min<std::size_t>(frames - i, clickLength_ - frameCounter_);
        std::size_t sounding = 0;
        if (currentSound_ && frameCounter_ < waveSize) {
            sounding = std::min<std::size_t>(run, waveSize - frameCounter_);
            // A plain loop: the compiler vectorises it, where an inlined memcpy of a short,
            // unknown length becomes a slow string instruction.
            const float* from = currentSound_->samples + frameCounter_;
            for (std::size_t k = 0; k < sounding; ++k) out[i + k] = from[k];
        }
        std::memset(out + i + sounding, 0, (run - sounding) * sizeof(float));
        frameCounter_ += std::uint32_t(run);
        i += run;
    }
    framesPlayed_ += frames;
    channel_->rendered(framesPlayed_, clickLength_ - frameCounter_, std::uint32_t(frames));
}

// ---- reporting side ----

std::size_t RytmoclickerBase::deliverReports() { return channel_->deliver(); }

std::uint64_t RytmoclickerBase::droppedReports() const { return channel_->dropped.load(); }

void RytmoclickerBase::startReporter() {
    if (reporter_.joinable()) return;
    channel_->quit.store(false);
    reporter_ = std::thread(&ReportChannel::run, channel_);
}

void RytmoclickerBase::stopReporter() {
    if (!reporter_.joinable()) return;
    channel_->quit.store(true, std::memory_order_release);
    sem_post(&channel_->wake);
    if (reporter_.get_id() == std::this_thread::get_id()) {
        // Told to end from inside a report: the thread finishes on its share of the channel.
        reporter_.detach();
        channel_ = std::make_shared<ReportChannel>();
        return;
    }
    reporter_.join();
}

bool RytmoclickerBase::waitReportsDelivered(int timeout_ms) {
    ReportChannel& ch = *channel_;
    if (!reporter_.joinable() || ch.reporterId.load() == std::this_thread::get_id()) return true;
    sem_post(&ch.wake);  // the thread may have gone to sleep before the last reports came
    std::unique_lock lock(ch.idleMutex);
    return ch.idle.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&ch] {
        return ch.delivered.load() >= ch.pushed.load() || ch.quit.load();
    });
}

}  // namespace rvx
