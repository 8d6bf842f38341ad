#include "appcode/utils/sound_player.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <future>
#include <map>
#include <mutex>

#include "appcode/utils/misc.h"

namespace rvx {
namespace {

// Sums the sounds started and not yet finished; the sink pulls from it. Silence while idle, so
// the stream keeps running and a click starts without the sink's start-up delay.
class Mixer : public QIODevice {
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
    void play(int id) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = sounds_.find(id);
        if (it == sounds_.end()) return;
        voices_.push_back({it->second, 0});
    }
    int pulls() const { return pulls_.load(std::memory_order_relaxed); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 1 << 16; }

protected:
    qint64 readData(char* data, qint64 maxlen) override {
        pulls_.fetch_add(1, std::memory_order_relaxed);
        const qint64 frames = maxlen / static_cast<qint64>(sizeof(float));
        auto* out = reinterpret_cast<float*>(data);
        std::fill(out, out + frames, 0.0f);
        std::lock_guard<std::mutex> lock(mutex_);
        for (Voice& v : voices_) {
            const auto& s = *v.sound;
            const size_t n = std::min<size_t>(static_cast<size_t>(frames), s.size() - v.pos);
            for (size_t i = 0; i < n; ++i) out[i] += s[v.pos + i];
            v.pos += n;
        }
        voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                     [](const Voice& v) { return v.pos >= v.sound->size(); }),
                      voices_.end());
        return frames * static_cast<qint64>(sizeof(float));
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    struct Voice {
        std::shared_ptr<const std::vector<float>> sound;
        size_t pos;
    };
    std::atomic<int> pulls_{0};
    mutable std::mutex mutex_;
    std::map<int, std::shared_ptr<const std::vector<float>>> sounds_;
    std::vector<Voice> voices_;
};

// The sink pulls on a thread of its own, so a busy main thread does not delay a click. The thread's
// run() makes the sink, runs the event loop it pulls on and then stops it: nothing is handed over to
// the thread from outside.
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

protected:
    void run() override {
        {
            // The sink keeps the buffer size it chooses: Qt 6.4's PulseAudio sink pulls 16 kB at a
            // time and, given a buffer below about 12 kB (a 20 ms one), never pulls, so nothing sounds.
            QAudioSink sink(device_, format_);
            sink.start(&mixer_);
            const bool playing = sink.error() == QAudio::NoError;
            if (!playing) debug_print("sound player: the output did not start");
            else wait_until_playing();
            started_.set_value(playing);
            exec();
            sink.stop();
        }
        mixer_.close();
        mixer_.moveToThread(nullptr);
    }

private:
    // A sound started while the stream still starts loses its beginning (seen with PulseAudio in the
    // first 40 ms): the player is ready once the sink pulls again after filling its buffer.
    void wait_until_playing() {
        const int filled = mixer_.pulls();
        QEventLoop loop;
        QTimer poll;
        QElapsedTimer waited;
        waited.start();
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (mixer_.pulls() > filled || waited.elapsed() > 500) loop.quit();
        });
        poll.start(5);
        loop.exec();
    }

    const QAudioDevice device_;
    const QAudioFormat format_;
    Mixer& mixer_;
    std::promise<bool> started_;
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
        mixer_.open(QIODevice::ReadOnly);
        thread_ = std::make_unique<SinkThread>(device, format, mixer_);
        mixer_.moveToThread(thread_.get());
        output_ = thread_->start_output();
    }
    ~QtSoundPlayer() override {
        if (!thread_) return;
        thread_->quit();
        thread_->wait();
    }
    void load(int id, std::vector<float> samples) override { mixer_.load(id, std::move(samples)); }
    bool has_sound(int id) const override { return mixer_.has_sound(id); }
    void play(int id) override {
        if (output_) mixer_.play(id);
    }
    bool has_output() const override { return output_; }

private:
    Mixer mixer_;
    std::unique_ptr<SinkThread> thread_;
    bool output_ = false;
};

}  // namespace

std::shared_ptr<SoundPlayer> make_sound_player() { return std::make_shared<QtSoundPlayer>(); }

}  // namespace rvx
