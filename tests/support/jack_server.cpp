/*
 * Runs a jackd process of its own for a test, under a name and temporary files that no other
 * instance shares. start() forks and executes jackd, then probes it with short-lived clients until
 * one connects, the process exits or the time runs out. pid_ holds the state: above 0 there is a
 * child to signal and reap, and each path that reaps it sets -1. The two environment methods
 * change this process, so they affect clients opened and programs started afterwards.
 */
#include "support/jack_server.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace rvx::test {

namespace {

void quiet_jack_error(const char*) {}

std::string program_name() {
    std::ifstream in("/proc/self/comm");
    std::string comm;
    std::getline(in, comm);
    return comm.empty() ? std::string("test") : comm;
}

}  // namespace

JackServer::JackServer(JackServerOptions options) : options_(options) {
    static int serial = 0;
    // The process id separates programs running at once, the serial number the servers within one
    // program: "rvx-test-4211-0", then "rvx-test-4211-1".
    name_ = "rvx-" + program_name() + "-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    log_path_ = "/tmp/" + name_ + ".log";
    alsa_conf_path_ = "/tmp/" + name_ + ".asound.conf";
}

JackServer::~JackServer() {
    stop();
    unlink(log_path_.c_str());
    unlink(alsa_conf_path_.c_str());
}

void JackServer::export_default_server() const { setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1); }

bool JackServer::route_alsa_default() const {
    std::ofstream out(alsa_conf_path_, std::ios::trunc);
    out << "pcm.!default { type jack playback_ports { 0 system:playback_1 } }\n";
    // Closed before the check, so that a failure to flush the text counts too.
    out.close();
    if (!out) return false;
    // ALSA reads the files in order: the system's configuration first, then this one, whose
    // "!default" replaces the default PCM.
    setenv("ALSA_CONFIG_PATH", ("/usr/share/alsa/alsa.conf:" + alsa_conf_path_).c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    return true;
}

bool JackServer::start(int timeout_ms) {
    if (running()) return true;
    const std::string rate = std::to_string(options_.rate);
    const std::string period = std::to_string(options_.period);
    // Built before fork(): the child of a threaded process may only call async-signal-safe functions.
    std::vector<const char*> argv{"jackd"};
    if (options_.synchronous) argv.push_back("-S");
    for (const char* arg : {"-n", name_.c_str(), "-d", "dummy", "-r", rate.c_str(), "-p", period.c_str()})
        argv.push_back(arg);
    argv.push_back(nullptr);
    // The dummy back end needs no device; the server must not ask the session bus to reserve one.
    std::vector<const char*> envp{"JACK_NO_AUDIO_RESERVATION=1"};
    // Any inherited setting of this variable is skipped, so the entry above is the only one.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "JACK_NO_AUDIO_RESERVATION=", 26) != 0) envp.push_back(*e);
    envp.push_back(nullptr);
    pid_ = fork();
    if (pid_ < 0) {
        error_ = "fork failed";
        return false;
    }
    if (pid_ == 0) {
        const int log = open(log_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        execvpe("jackd", const_cast<char* const*>(argv.data()), const_cast<char* const*>(envp.data()));
        // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, which sees the exit in its waitpid.
        _exit(127);
    }
    // Probes fail until the server is up; without this each failure would print a message. The
    // setting holds for the whole process.
    jack_set_error_function(quiet_jack_error);
    jack_set_info_function(quiet_jack_error);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // Checked before each probe, so a jackd that dies at once is reported with its log instead
        // of after the full timeout.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            std::ifstream in(log_path_);
            std::stringstream ss;
            ss << in.rdbuf();
            error_ = "jackd exited: " + ss.str();
            return false;
        }
        jack_status_t js;
        jack_client_t* probe = jack_client_open("rvx-probe", jack_options_t(JackNoStartServer | JackServerName),
                                                &js, name_.c_str());
        if (probe) {
            jack_client_close(probe);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    error_ = "jackd did not become ready";
    stop();
    return false;
}

void JackServer::stop() {
    // kill() with 0 or -1 would signal a whole group of processes, not one child.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // Up to 100 waits of 50 ms, about 5 seconds, for an orderly exit before SIGKILL.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

}  // namespace rvx::test
