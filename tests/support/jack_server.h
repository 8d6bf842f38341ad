#pragma once
#include <sys/types.h>

#include <string>

namespace rvx::test {

// A private JACK server (jackd2, dummy back end) for tests that need a real audio or MIDI graph
// without hardware. The name is unique per test program, so test programs can run in parallel.
// Clients reach it with JACK_DEFAULT_SERVER=name() (export_default_server() sets it).
class JackServer {
public:
    explicit JackServer(int rate = 48000, int period = 128);
    ~JackServer();  // stops the server
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    // Starts jackd and waits until a client can connect; false (see error()) when it cannot.
    bool start(int timeout_ms = 10000);
    void stop();
    bool running() const { return pid_ > 0; }
    void export_default_server() const;

    const std::string& name() const { return name_; }
    const std::string& error() const { return error_; }

private:
    std::string name_;
    std::string log_path_;
    std::string error_;
    int rate_;
    int period_;
    pid_t pid_ = -1;
};

}  // namespace rvx::test
