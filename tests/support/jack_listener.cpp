/*
 * Logs when audio clicks and MIDI note-ons reach the two input ports of a JACK client. start()
 * opens the client and registers the ports; listen_to_audio() and listen_to_midi() then connect a
 * source to them, such as one that audio_sources() or midi_sources() returned. From activation on,
 * JACK calls process() every cycle, which appends to two fixed logs and publishes their new
 * lengths through atomic counts. Readers copy only the entries below those counts, so neither side
 * takes a lock.
 */
#include "support/jack_listener.h"

#include <jack/midiport.h>

namespace rvx::test {

JackListener::JackListener(std::string server_name, std::string client_name)
    : server_(std::move(server_name)), name_(std::move(client_name)) {}

JackListener::~JackListener() {
    if (client_) {
        jack_deactivate(client_);
        jack_client_close(client_);
    }
}

bool JackListener::start() {
    if (client_) return true;
    jack_status_t status;
    client_ = jack_client_open(name_.c_str(), jack_options_t(JackNoStartServer | JackServerName), &status,
                               server_.c_str());
    if (!client_) {
        error_ = "cannot open a client on " + server_;
        return false;
    }
    audio_in_ = jack_port_register(client_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    midi_in_ = jack_port_register(client_, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    // The callback may run before jack_activate returns, so client_ and both ports must be set by
    // then.
    if (!audio_in_ || !midi_in_ || jack_set_process_callback(client_, &JackListener::process, this) != 0 ||
        jack_activate(client_) != 0) {
        error_ = "cannot set up the listener's ports";
        jack_client_close(client_);
        // Back to null, so the destructor does not close the client again and start() can be
        // retried.
        client_ = nullptr;
        return false;
    }
    return true;
}

std::uint32_t JackListener::sample_rate() const { return client_ ? jack_get_sample_rate(client_) : 0; }
std::uint32_t JackListener::buffer_size() const { return client_ ? jack_get_buffer_size(client_) : 0; }

std::vector<std::string> JackListener::sources(const char* type) const {
    std::vector<std::string> out;
    if (!client_) return out;
    const char** ports = jack_get_ports(client_, nullptr, type, JackPortIsOutput);
    if (!ports) return out;
    // Asks JACK for the name because the server may have changed a name already in use. The colon
    // keeps "rvx-listener:" from matching a client called "rvx-listener-01".
    const std::string own = std::string(jack_get_client_name(client_)) + ":";
    for (const char** p = ports; *p; ++p)
        if (std::string(*p).rfind(own, 0) != 0) out.emplace_back(*p);
    jack_free(ports);
    return out;
}

std::vector<std::string> JackListener::audio_sources() const { return sources(JACK_DEFAULT_AUDIO_TYPE); }
std::vector<std::string> JackListener::midi_sources() const { return sources(JACK_DEFAULT_MIDI_TYPE); }

bool JackListener::listen_to_audio(const std::string& source_port) {
    return client_ && jack_connect(client_, source_port.c_str(), jack_port_name(audio_in_)) == 0;
}

bool JackListener::listen_to_midi(const std::string& source_port) {
    return client_ && jack_connect(client_, source_port.c_str(), jack_port_name(midi_in_)) == 0;
}

std::vector<JackListener::Onset> JackListener::onsets() const {
    // Entries below the count are never written again, so the copy is consistent while the process
    // thread appends.
    const std::size_t n = onset_count();
    return std::vector<Onset>(onset_log_.begin(), onset_log_.begin() + static_cast<std::ptrdiff_t>(n));
}

std::vector<JackListener::Note> JackListener::notes() const {
    const std::size_t n = note_count();
    return std::vector<Note>(note_log_.begin(), note_log_.begin() + static_cast<std::ptrdiff_t>(n));
}

int JackListener::process(jack_nframes_t frames, void* self) {
    static_cast<JackListener*>(self)->on_cycle(frames);
    return 0;
}

void JackListener::on_cycle(jack_nframes_t frames) {
    const std::uint64_t cycle = jack_last_frame_time(client_);
    void* midi = jack_port_get_buffer(midi_in_, frames);
    const jack_nframes_t events = jack_midi_get_event_count(midi);
    std::size_t notes = note_count_.load(std::memory_order_relaxed);
    for (jack_nframes_t i = 0; i < events && notes < kCapacity; ++i) {
        jack_midi_event_t e;
        // A note-on takes three bytes: status, note and velocity.
        if (jack_midi_event_get(&e, midi, i) != 0 || e.size < 3) continue;
        // The mask drops the channel, so 0x93 60 100 logs note 60. Velocity 0 is MIDI's other form
        // of note-off and is left out.
        if ((e.buffer[0] & 0xF0) == 0x90 && e.buffer[2] > 0) note_log_[notes++] = {cycle + e.time, e.buffer[1]};
    }
    note_count_.store(notes, std::memory_order_release);

    const auto* in = static_cast<const float*>(jack_port_get_buffer(audio_in_, frames));
    std::size_t onsets = onset_count_.load(std::memory_order_relaxed);
    for (jack_nframes_t i = 0; i < frames; ++i) {
        // In a cycle starting at frame 1000, samples 0, 0, 0.8, 0.5 log one onset, frame 1002 with
        // value 0.8. A full log drops further onsets.
        if (in[i] != 0.0f && last_sample_ == 0.0f && onsets < kCapacity) onset_log_[onsets++] = {cycle + i, in[i]};
        // Kept across cycles, so a click that runs over a cycle boundary is not logged twice.
        last_sample_ = in[i];
    }
    onset_count_.store(onsets, std::memory_order_release);
}

}  // namespace rvx::test
