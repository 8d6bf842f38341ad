#include "appcode/utils/sound_player.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <algorithm>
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
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 1 << 16; }

protected:
    qint64 readData(char* data, qint64 maxlen) override {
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
    mutable std::mutex mutex_;
    std::map<int, std::shared_ptr<const std::vector<float>>> sounds_;
    std::vector<Voice> voices_;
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
        thread_.setObjectName(QStringLiteral("rvx-sound"));
        thread_.start();
        mixer_.open(QIODevice::ReadOnly);
        mixer_.moveToThread(&thread_);
        // The sink pulls on its own thread, so a busy main thread does not delay a click.
        QMetaObject::invokeMethod(
            &mixer_,
            [this, device, format]() {
                sink_ = new QAudioSink(device, format);
                sink_->setBufferSize(static_cast<qsizetype>(SAMPLE_RATE / 50) * sizeof(float));  // 20 ms
                sink_->start(&mixer_);
                output_ = sink_->error() == QAudio::NoError;
                if (!output_) debug_print("sound player: the output did not start");
            },
            Qt::BlockingQueuedConnection);
    }
    ~QtSoundPlayer() override {
        if (!thread_.isRunning()) return;
        QMetaObject::invokeMethod(
            &mixer_,
            [this]() {
                if (sink_) sink_->stop();
                delete sink_;
                sink_ = nullptr;
                mixer_.close();
                mixer_.moveToThread(nullptr);
            },
            Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    void load(int id, std::vector<float> samples) override { mixer_.load(id, std::move(samples)); }
    bool has_sound(int id) const override { return mixer_.has_sound(id); }
    void play(int id) override {
        if (output_) mixer_.play(id);
    }
    bool has_output() const override { return output_; }

private:
    Mixer mixer_;
    QThread thread_;
    QAudioSink* sink_ = nullptr;  // lives on thread_
    bool output_ = false;
};

}  // namespace

std::shared_ptr<SoundPlayer> make_sound_player() { return std::make_shared<QtSoundPlayer>(); }

}  // namespace rvx
