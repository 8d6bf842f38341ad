#include "appcode/utils/sound_player.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <optional>

#include "appcode/utils/misc.h"

namespace rvx {
namespace {

using Clock = SoundPlayer::Clock;

// The sink's buffer as asked for: PulseAudio keeps about three quarters of it queued, so a sound is
// heard some 20 ms after its time (with kLeadSamples). Qt's pull mode reads 20 ms at a time and never reads from a
// buffer that small, so the feeding thread writes to the sink itself.
constexpr int kBufferMs = 20;
// How often the feeding thread looks for room in the sink's buffer.
constexpr int kFeedMs = 2;
// A sound goes this much further into the stream than the output's position, so that a caller that
// hands it over a little after its time (a thread woken late on a busy machine) still has it placed
// at its time's sample rather than at the next free one.
constexpr double kLeadSamples = 0.005 * SoundPlayer::SAMPLE_RATE;
// Where the output stands is the best of its requests over this long (see Mixer::note_output).
constexpr double kAnchorSeconds = 0.5;
// The player is ready once the output reads, or after this long at the most.
constexpr int kStartMs = 500;

// The stream the sink plays, as samples numbered from its start: sums the sounds started and not yet
// finished (silence between them, so the stream never stops), each from the sample of its time.
class Mixer {
public:
    void load(int id, std::vector<float> samples) {
        auto sound = std::make_shared<const std::vector<float>>(std::move(samples));
        std::lock_guard<std::mutex> lock(mutex_);
        sounds_[id] = std::move(sound);
    }
    bool has_sound(int id) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return sounds_.count(id) != 0;
    }
    void play_at(int id, Clock::time_point at) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = sounds_.find(id);
        if (it == sounds_.end() || it->second->empty()) return;
        voices_.push_back({it->second, at, std::nullopt});
    }

    // The output asked for more at `now` after it had read some, and will hold the stream up to the
    // sample `end` once given it. It asks each time it has read a share of its buffer, so `end`
    // less the samples of the time since `epoch` is largest (the same whenever the output keeps
    // pace, less when a request is seen late) for a request seen at once: that largest value over
    // the last half second places a time on the stream.
    void note_output(Clock::time_point now, qint64 end) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!epoch_) epoch_ = now;
        const double lead = static_cast<double>(end) - samples_since_epoch(now);
        while (!anchors_.empty() && anchors_.back().lead <= lead) anchors_.pop_back();
        anchors_.push_back({now, lead});
        const auto oldest = now - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kAnchorSeconds));
        while (anchors_.front().at < oldest) anchors_.pop_front();
    }
    // The output ran dry (or has not read yet): where it stands is known again at its next request.
    void forget_output() {
        std::lock_guard<std::mutex> lock(mutex_);
        anchors_.clear();
    }

    // The next `frames` samples of the stream, from the first one not yet handed over.
    void render(float* out, qint64 frames) {
        std::fill(out, out + frames, 0.0f);
        std::lock_guard<std::mutex> lock(mutex_);
        const qint64 first = handed_;
        for (Voice& v : voices_) {
            if (!v.start) v.start = std::max(first, sample_of(v.at));  // a time already handed over: at once
            const auto& s = *v.sound;
            const qint64 from = std::max(first, *v.start);
            const qint64 to = std::min(first + frames, *v.start + static_cast<qint64>(s.size()));
            for (qint64 i = from; i < to; ++i) out[i - first] += s[static_cast<size_t>(i - *v.start)];
        }
    }
    // The output took `frames` of the samples rendered last.
    void commit(qint64 frames) {
        std::lock_guard<std::mutex> lock(mutex_);
        handed_ += frames;
        voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                     [this](const Voice& v) {
                                         return v.start && *v.start + static_cast<qint64>(v.sound->size()) <= handed_;
                                     }),
                      voices_.end());
    }

private:
    struct Voice {
        std::shared_ptr<const std::vector<float>> sound;
        Clock::time_point at;
        std::optional<qint64> start;  // the sample it starts at, fixed when first rendered
    };
    struct Anchor {
        Clock::time_point at;
        double lead;
    };

    double samples_since_epoch(Clock::time_point t) const {
        return std::chrono::duration<double>(t - *epoch_).count() * SoundPlayer::SAMPLE_RATE;
    }
    // The sample that sounds the output's latency after t; the next one to hand over while unknown.
    qint64 sample_of(Clock::time_point t) const {
        if (anchors_.empty()) return handed_;
        return std::llround(samples_since_epoch(t) + anchors_.front().lead + kLeadSamples);
    }

    mutable std::mutex mutex_;
    std::map<int, std::shared_ptr<const std::vector<float>>> sounds_;
    std::vector<Voice> voices_;
    qint64 handed_ = 0;
    std::optional<Clock::time_point> epoch_;
    std::deque<Anchor> anchors_;  // the requests of the last half second whose lead no later one beats
};

// Makes the sink, feeds it from the mixer and stops it, all on a thread of its own, so a busy main
// thread does not delay a sound; nothing is handed over to the thread from outside.
class SinkThread final : public QThread {
public:
    SinkThread(const QAudioDevice& device, const QAudioFormat& format, Mixer& mixer)
        : device_(device), format_(format), mixer_(mixer) {
        setObjectName(QStringLiteral("rvx-sound"));
    }
    // Starts the thread and waits until its sink plays or failed to start; whether it plays.
    bool start_output() {
        std::future<bool> started = started_.get_future();
        start();
        if (!isRunning() && !isFinished()) return false;  // no thread could be made
        return started.get();
    }
    bool playing() const { return playing_.load(); }

protected:
    void run() override {
        QAudioSink sink(device_, format_);
        sink.setBufferSize(format_.bytesForDuration(kBufferMs * 1000));
        QIODevice* io = sink.start();
        if (!io || sink.error() != QAudio::NoError) {
            debug_print("sound player: the output did not start");
            started(false);
            return;
        }
        playing_ = true;
        buffer_frames_ = sink.bufferSize() / static_cast<qsizetype>(sizeof(float));
        QTimer feeder;
        feeder.setTimerType(Qt::PreciseTimer);
        QObject::connect(&feeder, &QTimer::timeout, [&] { feed(sink, io); });
        feeder.start(kFeedMs);
        start_deadline_ = Clock::now() + std::chrono::milliseconds(kStartMs);
        feed(sink, io);
        exec();
        if (io) sink.stop();
    }

private:
    void started(bool playing) {
        if (!announced_.exchange(true)) started_.set_value(playing);
    }
    void feed(QAudioSink& sink, QIODevice*& io) {
        // An output that has not read yet counts as playing after kStartMs all the same.
        if (Clock::now() >= start_deadline_) started(true);
        if (!io) return;
        if (sink.state() == QAudio::StoppedState) {  // the sound server went away; the sink let io go
            io = nullptr;
            playing_ = false;
            debug_print("sound player: the output stopped");
            return;
        }
        const qint64 frames = sink.bytesFree() / static_cast<qint64>(sizeof(float));
        if (frames <= 0) return;
        if (!fed_ || frames >= buffer_frames_) {
            mixer_.forget_output();  // the first fill, or the output ran dry
        } else {
            mixer_.note_output(Clock::now(), handed_ + frames);
            started(true);  // a sound started from now on is heard from its first sample
        }
        samples_.resize(static_cast<size_t>(frames));
        mixer_.render(samples_.data(), frames);
        // Qt 6.4's PulseAudio sink keeps the sound server's lock when a write meets a stream that
        // has failed (the server went away), and every later call into the server then hangs. A
        // failed stream has no free bytes (-1), so ask again right before the write.
        if (sink.bytesFree() < frames * static_cast<qint64>(sizeof(float))) return;
        const qint64 written = io->write(reinterpret_cast<const char*>(samples_.data()),
                                         frames * static_cast<qint64>(sizeof(float)));
        const qint64 taken = std::max<qint64>(0, written) / static_cast<qint64>(sizeof(float));
        mixer_.commit(taken);
        handed_ += taken;
        fed_ = true;
    }

    const QAudioDevice device_;
    const QAudioFormat format_;
    Mixer& mixer_;
    std::promise<bool> started_;
    std::atomic<bool> announced_{false};
    Clock::time_point start_deadline_ = Clock::time_point::max();
    std::atomic<bool> playing_{false};
    qsizetype buffer_frames_ = 0;
    qint64 handed_ = 0;
    bool fed_ = false;
    std::vector<float> samples_;
};

class QtSoundPlayer final : public SoundPlayer {
public:
    QtSoundPlayer() {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        QAudioFormat format;
        format.setSampleRate(SAMPLE_RATE);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Float);
        if (device.isNull()) {
            debug_print("sound player: no audio output device");
            return;
        }
        if (!device.isFormatSupported(format)) {
            debug_print("sound player: the output does not take 32-bit float at 48000 Hz");
            return;
        }
        thread_ = std::make_unique<SinkThread>(device, format, mixer_);
        thread_->start_output();
    }
    ~QtSoundPlayer() override {
        if (!thread_) return;
        thread_->quit();
        thread_->wait();
    }
    void load(int id, std::vector<float> samples) override { mixer_.load(id, std::move(samples)); }
    bool has_sound(int id) const override { return mixer_.has_sound(id); }
    void play_at(int id, Clock::time_point at) override {
        if (has_output()) mixer_.play_at(id, at);
    }
    bool has_output() const override { return thread_ && thread_->playing(); }

private:
    Mixer mixer_;
    std::unique_ptr<SinkThread> thread_;
};

}  // namespace

std::shared_ptr<SoundPlayer> make_sound_player() { return std::make_shared<QtSoundPlayer>(); }

}  // namespace rvx
