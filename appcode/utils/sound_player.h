#pragma once
#include <chrono>
#include <memory>
#include <vector>

namespace rvx {

// Plays short sounds (mono 32-bit float at 48000 Hz) through the default audio output.
// The fallback click engine and the sound previews use it.
class SoundPlayer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int SAMPLE_RATE = 48000;
    virtual ~SoundPlayer() = default;
    // Keeps a copy of samples under id, replacing an earlier sound.
    virtual void load(int id, std::vector<float> samples) = 0;
    virtual bool has_sound(int id) const = 0;
    // Starts the sound of id at the time `at`, over what still sounds: every sound is heard the
    // output's latency after its time, so sounds keep the distances of their times to the sample.
    // A time the output can no longer reach starts the sound as early as it can. Any thread;
    // returns at once. An id without a sound plays nothing.
    virtual void play_at(int id, Clock::time_point at) = 0;
    void play(int id) { play_at(id, Clock::now()); }
    // False when there is no usable output device, or the output has gone: sounds load, play is silent.
    virtual bool has_output() const = 0;
};

// The Qt Multimedia player: a QAudioSink (QAudioFormat::Float) with a buffer of a few milliseconds,
// fed by a thread of its own from a mixer that places each sound at the sample of its time.
// Create it on the main thread.
std::shared_ptr<SoundPlayer> make_sound_player();

}  // namespace rvx
