#include "rytmoclicker_base.h"

#include <semaphore.h>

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
    // The audio thread only pushes: waking a thread would cost a system call in the callback.
    // While the engine plays, the reporting thread looks every millisecond; otherwise it sleeps
    // on `wake`, which the caller's side posts.
    sem_t wake;
    std::atomic<bool> active{false};
    std::atomic<std::uint64_t> pushed{0};
    std::atomic<std::uint64_t> dropped{0};
    std::atomic<std::uint64_t> delivered{0};
    std::atomic<bool> quit{false};
    std::atomic<std::thread::id> reporterId{};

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

    static void run(std::shared_ptr<ReportChannel> self) {
        self->reporterId.store(std::this_thread::get_id());
        while (!self->quit.load(std::memory_order_acquire)) {
            if (self->active.load(std::memory_order_acquire)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } else {
                while (sem_wait(&self->wake) != 0 && errno == EINTR) {
                }
            }
            if (self->quit.load(std::memory_order_acquire)) break;
            self->deliver();
        }
    }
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

void RytmoclickerBase::publish() { handover_.publish(params_); }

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
