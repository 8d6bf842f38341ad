// The PortAudio click engine: the renderer of RytmoclickerBase on the default output stream,
// mono 32-bit float at 48000 Hz, 128 frames a buffer.
#pragma once
#include <portaudio.h>

#include <atomic>
#include <mutex>

#include "rytmoclicker_base.h"

namespace rvx {

// Redirect standard error to /dev/null and give it back (nesting not supported).
void mute_stderr();
void unmute_stderr();

class RytmoclickerPA : public RytmoclickerBase {
public:
    static constexpr double kSampleRate = 48000.0;
    static constexpr unsigned long kFramesPerBuffer = 128;

    RytmoclickerPA() = default;
    // Stops and closes a stream still open, so no callback reaches a released engine.
    ~RytmoclickerPA();

    // None of these block on the reporting thread, except stopMetronome (waits, bounded, until the
    // clicks rendered before the stop are reported) and destroyAudio (ends the reporting thread).
    // Callers that hold a lock a report needs (an interpreter lock) release it around them.
    void initializeAudio(bool debug);
    // Starts PortAudio (its device search takes tens of milliseconds), standard error muted as
    // initializeAudio(false) mutes it, printing nothing: for a start on another thread while the
    // program does other work. The next initializeAudio(false) takes it, reports a failed start as
    // it would its own, and opens the stream; initializeAudio(true) and destroyAudio drop it.
    void prepareAudio();
    void startMetronome();
    void stopMetronome();
    void destroyAudio();

    // Whether the output stream is open / playing: a stream that failed to open or start says so
    // here besides the line on standard error.
    bool streamOpen() const { return streamOpen_.load(); }
    bool streamRunning() const { return streamRunning_.load(); }

    static int PAAudioCallback(const void* input, void* output, unsigned long frameCount,
                               const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags statusFlags,
                               void* userData);

private:
    void closeStream();  // with streamMutex_ held

    std::mutex streamMutex_;  // the stream handle and PortAudio calls; never taken by the audio thread
    PaStream* stream = nullptr;
    bool paInitialized_ = false;
    bool prepared_ = false;               // prepareAudio ran; initializeAudio(false) takes its start
    PaError preparedError_ = paNoError;   // what its Pa_Initialize returned
    std::atomic<bool> streamOpen_{false};
    std::atomic<bool> streamRunning_{false};
};

}  // namespace rvx
