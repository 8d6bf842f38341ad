#pragma once
#include <sys/types.h>

#include <string>

namespace rvx::test {

struct JackServerOptions {
    int rate = 48000;
    int period = 128;
    // jackd -S: the server waits for every client each cycle. An asynchronous server under load
    // drops the MIDI events of a cycle in which a client ran late (about one in a few thousand).
    bool synchronous = false;
};

// A private JACK server (jackd2, dummy back end) for tests and benchmarks that need a real audio or
// MIDI graph without hardware. The name is unique per program, so programs can run in parallel.
// Clients reach it with JACK_DEFAULT_SERVER=name() (export_default_server() sets it).
class JackServer {
public:
    explicit JackServer(JackServerOptions options = {});
    ~JackServer();  // stops the server
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    // Starts jackd and waits until a client can connect; false (see error()) when it cannot.
    bool start(int timeout_ms = 10000);
    void stop();
    bool running() const { return pid_ > 0; }
    void export_default_server() const;
    // Points ALSA's default PCM at this server's first playback port, so a PortAudio default
    // stream plays through it in real time, and keeps libjack from starting a server of its own.
    // Call before the stream is opened.
    bool route_alsa_default() const;

    const std::string& name() const { return name_; }
    const std::string& error() const { return error_; }

private:
    std::string name_;
    std::string log_path_;
    std::string alsa_conf_path_;
    std::string error_;
    JackServerOptions options_;
    pid_t pid_ = -1;
};

}  // namespace rvx::test
