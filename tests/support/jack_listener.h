#pragma once
#include <jack/jack.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace rvx::test {

// A JACK client that listens to what other clients play: an audio input whose click onsets (the
// first non-zero sample after silence) it stamps with their JACK frame, and a MIDI input whose
// note-ons it stamps the same way. Both are measured on the server's own timeline, in its process
// cycle, so "when it sounded" comes from the played audio, not from what the player says.
class JackListener {
public:
    struct Onset {
        std::uint64_t frame;
        float value;  // the first sample of the click
    };
    struct Note {
        std::uint64_t frame;
        int note;
    };

    explicit JackListener(std::string server_name, std::string client_name = "rvx-listener");
    ~JackListener();
    JackListener(const JackListener&) = delete;
    JackListener& operator=(const JackListener&) = delete;

    // Opens and activates the client; false (see error()) when it cannot.
    bool start();
    const std::string& error() const { return error_; }
    std::uint32_t sample_rate() const;
    std::uint32_t buffer_size() const;

    // Output ports of the other clients (audio or MIDI), by full name.
    std::vector<std::string> audio_sources() const;
    std::vector<std::string> midi_sources() const;
    bool listen_to_audio(const std::string& source_port);
    bool listen_to_midi(const std::string& source_port);

    // What arrived so far, in order (safe while the client runs).
    std::vector<Onset> onsets() const;
    std::vector<Note> notes() const;
    std::size_t onset_count() const { return onset_count_.load(std::memory_order_acquire); }
    std::size_t note_count() const { return note_count_.load(std::memory_order_acquire); }

private:
    static int process(jack_nframes_t frames, void* self);
    void on_cycle(jack_nframes_t frames);
    std::vector<std::string> sources(const char* type) const;

    std::string server_;
    std::string name_;
    std::string error_;
    jack_client_t* client_ = nullptr;
    jack_port_t* audio_in_ = nullptr;
    jack_port_t* midi_in_ = nullptr;
    float last_sample_ = 0;
    // Written by the process thread only, published through the counts.
    static constexpr std::size_t kCapacity = 1 << 16;
    std::array<Onset, kCapacity> onset_log_{};
    std::array<Note, kCapacity> note_log_{};
    std::atomic<std::size_t> onset_count_{0};
    std::atomic<std::size_t> note_count_{0};
};

}  // namespace rvx::test
