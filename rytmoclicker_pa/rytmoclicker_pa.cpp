/*
 * Runs the click renderer on a PortAudio output stream and takes that stream through its life:
 * library start, opening, playing, stopping and closing. The control methods take streamMutex_
 * around the stream handle and the PortAudio calls, while the audio callback goes straight to
 * render() without it. Playing state reaches the callback through beginPlayback() and
 * endPlayback(), and rendered clicks leave through the reporting thread. PortAudio may be started
 * ahead by prepareAudio(), whose result the next initializeAudio(false) uses up.
 */
#include "rytmoclicker_pa.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace rvx {

namespace {

int g_savedStderr = -1;
bool g_stderrWasOpen = false;

void print_pa_error(const char* prefix, PaError err) {
    std::fprintf(stderr, "%s%s\n", prefix, Pa_GetErrorText(err));
    std::fflush(stderr);
}

// Bounded so that a sink stuck in its own work cannot hang a stop.
constexpr int kStopDrainTimeoutMs = 2000;

}  // namespace

// Works on the descriptor, not on the stdio stream, so text written by libraries is silenced too.
// The flush first lets text already buffered still reach the real standard error. If /dev/null
// cannot be opened, output stays visible and unmute_stderr() still restores correctly.
void mute_stderr() {
    std::fflush(stderr);
    g_savedStderr = dup(STDERR_FILENO);
    g_stderrWasOpen = g_savedStderr >= 0;
    const int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devnull < 0) return;
    dup2(devnull, STDERR_FILENO);
    close(devnull);
}

void unmute_stderr() {
    std::fflush(stderr);
    if (g_stderrWasOpen) {
        dup2(g_savedStderr, STDERR_FILENO);
        close(g_savedStderr);
    } else {
        close(STDERR_FILENO);  // there was none before
    }
    g_savedStderr = -1;
    g_stderrWasOpen = false;
}

// The stream goes first, so nothing renders any more when the reporting thread ends.
RytmoclickerPA::~RytmoclickerPA() {
    {
        std::lock_guard lock(streamMutex_);
        closeStream();
    }
    stopReporter();
}

int RytmoclickerPA::PAAudioCallback(const void*, void* output, unsigned long frameCount,
                                    const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* userData) {
    static_cast<RytmoclickerPA*>(userData)->render(static_cast<float*>(output), frameCount);
    return paContinue;
}

// Can be called in any state: each step checks what exists, and a successful Pa_Initialize is
// matched by one Pa_Terminate.
void RytmoclickerPA::closeStream() {
    if (stream) {
        Pa_StopStream(stream);
        Pa_CloseStream(stream);
        stream = nullptr;
    }
    if (paInitialized_) {
        Pa_Terminate();
        paInitialized_ = false;
    }
    prepared_ = false;
    streamOpen_ = false;
    streamRunning_ = false;
}

void RytmoclickerPA::initializeAudio(bool debug) {
    setDebugEnabled(debug);
    startReporter();
    std::lock_guard lock(streamMutex_);
    // A second initialisation (also after destroyAudio) starts over with a new, stopped stream.
    endPlayback();
    setRunning(false);
    PaError initErr = preparedError_;
    // A prepared start is kept only without debug; otherwise PortAudio is shut down and started
    // afresh, which overwrites initErr.
    if (!prepared_ || debug) {
        closeStream();
        if (!debug) mute_stderr();
        initErr = Pa_Initialize();
        if (!debug) unmute_stderr();
    }
    prepared_ = false;
    if (initErr != paNoError) {
        print_pa_error("PortAudio error: ", initErr);
        return;
    }
    paInitialized_ = true;
    // No input and one output channel. A buffer of 128 frames at 48000 Hz lasts about 2.7 ms, the
    // time render() has to fill the next one.
    const PaError openErr = Pa_OpenDefaultStream(&stream, 0, 1, paFloat32, kSampleRate, kFramesPerBuffer,
                                                 &RytmoclickerPA::PAAudioCallback, this);
    if (openErr != paNoError) {
        stream = nullptr;
        print_pa_error("PortAudio error opening stream: ", openErr);
        return;
    }
    streamOpen_ = true;
    const PaHostApiInfo* host = Pa_GetHostApiInfo(Pa_GetDefaultHostApi());
    debugPrint("PORTAUDIO używa backendu audio: ", host ? host->name : "");
}

void RytmoclickerPA::prepareAudio() {
    std::lock_guard lock(streamMutex_);
    if (prepared_ || paInitialized_ || stream) return;
    mute_stderr();
    preparedError_ = Pa_Initialize();
    unmute_stderr();
    paInitialized_ = preparedError_ == paNoError;
    // Set after a failed start too, so that initializeAudio(false) reports the stored error
    // instead of trying again.
    prepared_ = true;
}

void RytmoclickerPA::startMetronome() {
    std::lock_guard lock(streamMutex_);
    if (running()) {
        debugPrint("Metronome already started");
        return;
    }
    // Published before the stream starts, so the first buffer already plays from position 1.
    beginPlayback();
    setRunning(true);
    if (stream) {
        const PaError err = Pa_StartStream(stream);
        if (err != paNoError) {
            // Not a silent success: a later start tries again, and streamRunning() says no.
            print_pa_error("PortAudio error starting stream: ", err);
            endPlayback();
            setRunning(false);
            return;
        }
        streamRunning_ = true;
    }
    debugPrint("Metronome started with BPM: ", bpm());
}

// The lock ends before the wait for reports, so a slow sink does not hold up other stream calls.
void RytmoclickerPA::stopMetronome() {
    {
        std::lock_guard lock(streamMutex_);
        endPlayback();
        // Without a stream PortAudio would answer with an error code, which counts as active.
        const bool active = stream ? Pa_IsStreamActive(stream) != 0 : true;
        if (active) {
            if (stream) Pa_StopStream(stream);
            streamRunning_ = false;
            setRunning(false);
            debugPrint("Metronome stopped");
        }
    }
    // Clicks rendered before the stop are reported before it returns, also those of a stream that
    // ended by itself; none come after.
    waitReportsDelivered(kStopDrainTimeoutMs);
}

void RytmoclickerPA::destroyAudio() {
    // Removed before the stream closes, so reports still queued do not reach the old sink.
    setCallback(nullptr);
    {
        std::lock_guard lock(streamMutex_);
        closeStream();
    }
    stopReporter();
    debugPrint("PORTAUDIO backend destroyed");
}

}  // namespace rvx
