#pragma once
#include <memory>
#include <vector>

namespace rvx {

// Plays short sounds (mono 32-bit float at 48000 Hz) through the default audio output.
// The fallback click engine and the sound previews use it.
class SoundPlayer {
public:
    static constexpr int SAMPLE_RATE = 48000;
    virtual ~SoundPlayer() = default;
    // Keeps a copy of samples under id, replacing an earlier sound.
    virtual void load(int id, std::vector<float> samples) = 0;
    virtual bool has_sound(int id) const = 0;
    // Starts the sound of id from its beginning, over what still sounds. Any thread; returns at once.
    // An id without a sound plays nothing.
    virtual void play(int id) = 0;
    // False when there is no usable output device: sounds load, play is silent.
    virtual bool has_output() const = 0;
};

// The Qt Multimedia player: a QAudioSink (QAudioFormat::Float) on a thread of its own, pulling
// from a mixer. Create it on the main thread.
std::shared_ptr<SoundPlayer> make_sound_player();

}  // namespace rvx
