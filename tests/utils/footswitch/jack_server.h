#pragma once
#include <QProcess>
#include <memory>
#include <string>

namespace rvx::test {

// A private dummy JACK server (jackd2, synchronous mode, 48 kHz, 128 frames) for one test program: started under a unique name, waited
// for until a client can connect, stopped on destruction. JACK clients of this process find it
// through JACK_DEFAULT_SERVER, which start() sets.
class JackServer {
public:
    explicit JackServer(const std::string& purpose);
    ~JackServer();
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    bool running() const { return running_; }
    const std::string& name() const { return name_; }
    // Why the server did not start, for the skip message.
    const std::string& error() const { return error_; }

private:
    std::string name_;
    std::string error_;
    bool running_ = false;
    std::unique_ptr<QProcess> process_;
};

}  // namespace rvx::test
