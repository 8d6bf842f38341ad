// A stand-in native click module for tests: records every call and reports clicks from a timer
// thread at the tempo it is given. Built under the names of the real modules into a test folder.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "rytmoclicker_api.h"

namespace {
// Settings and counters from here down belong to the loaded module, not to one engine, so engines
// in a process share one log. The log has its own mutex, separate from the engines' mutexes.
std::mutex g_log_mutex;
std::string g_log;
std::atomic<int> g_stream_ok{1};
std::atomic<double> g_time_scale{1.0};
// Not cleared by fake_clicker_reset, so engine numbers in the log keep rising from one test to the
// next.
std::atomic<int> g_serial{0};
std::atomic<int> g_alive{0};
std::atomic<int> g_fail_create{0};
std::atomic<int> g_clicks_in_stop{0};

// One call gives one newline-ended line, such as "setBPM #1 120"; with empty args the line ends
// right after the number.
void log_line(int id, const std::string& op, const std::string& args = {}) {
    std::lock_guard<std::mutex> lock(g_log_mutex);
    g_log += op + " #" + std::to_string(id) + (args.empty() ? "" : " " + args) + "\n";
}

struct Engine {
    int id = ++g_serial;
    std::mutex mutex;
    std::condition_variable wake;
    rytmoclicker_click_fn fn = nullptr;
    void* user = nullptr;
    int bpm = 120, division = 4;
    std::vector<uint8_t> clicks{2, 1, 1, 1};
    bool open = false, running = false;
    std::thread reporter;

    // Runs on the reporter thread and holds the mutex except while waiting or inside the callback.
    // The first click is due at once.
    void report_loop() {
        std::unique_lock<std::mutex> lock(mutex);
        unsigned position = 1;
        auto due = std::chrono::steady_clock::now();
        while (running) {
            if (std::chrono::steady_clock::now() < due) {
                // The wait also ends on a notify or spuriously, so the loop goes back to test both
                // running and the time. A tempo set meanwhile first affects the interval after the
                // next click.
                wake.wait_until(lock, due);
                continue;
            }
            // Positions count from 1. The size check also covers a pattern shortened in mid-bar:
            // at position 4 with two clicks left, the next report is position 1.
            if (clicks.empty() || position > clicks.size()) position = 1;
            const uint8_t strength = clicks.empty() ? 0 : clicks[position - 1];
            auto fn_now = fn;
            void* user_now = user;
            const uint8_t pos = static_cast<uint8_t>(position++);
            // At 120 bpm, division 4 gives 0.5 s and division 8 gives 0.25 s; a time scale of 0.1
            // cuts these to 0.05 s and 0.025 s. The lower bounds of 1 prevent division by zero.
            const double seconds = 60.0 / std::max(1, bpm) / (std::max(1, division) / 4.0) * g_time_scale.load();
            // Adding to the previous due time, not to now, keeps late wake-ups from accumulating
            // as drift.
            due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
            // The callback runs unlocked so that it can call setters such as setBPM on this
            // engine, which take the same non-recursive mutex. fn and user were copied together
            // under the lock, so they match.
            lock.unlock();
            if (fn_now) fn_now(user_now, pos, strength);
            lock.lock();
        }
    }
    // Once this returns, the reporter makes no more callbacks. The lock must be released before
    // the join, because the loop needs it to leave. The joinable test lets stop, destroy and
    // release each call this in turn.
    void end_reporter() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            running = false;
        }
        wake.notify_all();
        if (reporter.joinable()) reporter.join();
    }
};

Engine* E(void* e) { return static_cast<Engine*>(e); }

void* create() {
    // A refused creation uses up no engine number and leaves no log line.
    if (g_fail_create.load()) return nullptr;
    auto* e = new Engine;
    ++g_alive;
    log_line(e->id, "create");
    return e;
}
void release(void* e) {
    log_line(E(e)->id, "release");
    // The thread works on the engine's members, so it must be joined before the delete.
    E(e)->end_reporter();
    delete E(e);
    --g_alive;
}
void initializeAudio(void* e, int debug) {
    log_line(E(e)->id, "initializeAudio", std::to_string(debug));
    E(e)->open = g_stream_ok.load() != 0;
}
void setCallback(void* e, rytmoclicker_click_fn fn, void* user) {
    log_line(E(e)->id, "setCallback");
    std::lock_guard<std::mutex> lock(E(e)->mutex);
    E(e)->fn = fn;
    E(e)->user = user;
}
void assignFloatAudio(void* e, uint8_t id, const float* samples, size_t count) {
    std::ostringstream args;
    // Samples are not kept; the log gets the id, the count and the first value, so 64 samples of
    // 11 under id 1 read "1 64 11".
    args << int(id) << " " << count << " " << (count ? samples[0] : 0.0f);
    log_line(E(e)->id, "assignFloatAudio", args.str());
}
void setBPM(void* e, uint16_t bpm) {
    log_line(E(e)->id, "setBPM", std::to_string(bpm));
    std::lock_guard<std::mutex> lock(E(e)->mutex);
    E(e)->bpm = bpm;
}
void setClicks(void* e, const uint8_t* clicks, size_t count) {
    std::string joined;
    for (size_t i = 0; i < count; ++i) joined += (i ? "," : "") + std::to_string(clicks[i]);
    log_line(E(e)->id, "setClicks", joined);
    std::lock_guard<std::mutex> lock(E(e)->mutex);
    // An empty list is logged but leaves the previous pattern in place.
    if (count) E(e)->clicks.assign(clicks, clicks + count);
}
void setDivision(void* e, uint8_t division) {
    log_line(E(e)->id, "setDivision", std::to_string(division));
    std::lock_guard<std::mutex> lock(E(e)->mutex);
    E(e)->division = division;
}
void setSong(void* e, uint16_t bpm, const uint8_t* clicks, size_t count, uint8_t division) {
    std::string joined;
    for (size_t i = 0; i < count; ++i) joined += (i ? "," : "") + std::to_string(clicks[i]);
    log_line(E(e)->id, "setSong", std::to_string(bpm) + " " + joined + " " + std::to_string(division));
    // One lock spans all three values, so the reporter can't time a click with the new tempo and
    // the old pattern.
    std::lock_guard<std::mutex> lock(E(e)->mutex);
    E(e)->bpm = bpm;
    if (count) E(e)->clicks.assign(clicks, clicks + count);
    E(e)->division = division;
}
void startMetronome(void* e) {
    log_line(E(e)->id, "startMetronome");
    std::lock_guard<std::mutex> lock(E(e)->mutex);
    // The call is logged even when refused. A second start must not reach the assignment below,
    // since assigning over a joinable std::thread terminates the process.
    if (E(e)->running || !E(e)->open) return;
    E(e)->running = true;
    E(e)->reporter = std::thread([e]() { E(e)->report_loop(); });
}
void stopMetronome(void* e) {
    log_line(E(e)->id, "stopMetronome");
    // Ending the reporter first puts the extra clicks after its last one; the join below delivers
    // them before the stop returns.
    E(e)->end_reporter();
    // Clicks rendered before the stop and reported while it ends, from a thread of the module.
    std::thread([e] {
        rytmoclicker_click_fn fn;
        void* user;
        uint8_t strength;
        {
            std::lock_guard<std::mutex> lock(E(e)->mutex);
            fn = E(e)->fn;
            user = E(e)->user;
            strength = E(e)->clicks.empty() ? 0 : E(e)->clicks[0];
        }
        for (int i = 0; fn && i < g_clicks_in_stop.load(); ++i) fn(user, 1, strength);
    }).join();
}
void destroyAudio(void* e) {
    log_line(E(e)->id, "destroyAudio");
    // The engine itself lives on until release, with its tempo and pattern; starting again needs
    // initializeAudio first.
    E(e)->end_reporter();
    std::lock_guard<std::mutex> lock(E(e)->mutex);
    E(e)->fn = nullptr;
    E(e)->open = false;
}
int streamOpen(void* e) {
    std::lock_guard<std::mutex> lock(E(e)->mutex);
    return E(e)->open ? 1 : 0;
}
int streamRunning(void* e) {
    std::lock_guard<std::mutex> lock(E(e)->mutex);
    return E(e)->running ? 1 : 0;
}
void prepareAudio(void* e) { log_line(E(e)->id, "prepareAudio"); }

// Entries are matched by position. Several share a signature, such as startMetronome and
// stopMetronome, so swapping them would still compile.
const RytmoclickerApi kApi = {RYTMOCLICKER_API_VERSION, create, release, initializeAudio, setCallback,
                              assignFloatAudio, setBPM, setClicks, setDivision, startMetronome,
                              stopMetronome, destroyAudio, streamOpen, streamRunning, setSong, prepareAudio};
}  // namespace

extern "C" {
__attribute__((visibility("default"))) const RytmoclickerApi* rytmoclicker_get_api(void) { return &kApi; }

// Test controls.
__attribute__((visibility("default"))) size_t fake_clicker_log(char* out, size_t cap) {
    std::lock_guard<std::mutex> lock(g_log_mutex);
    if (out && cap) {
        const size_t n = std::min(cap - 1, g_log.size());
        std::memcpy(out, g_log.data(), n);
        out[n] = '\0';
    }
    // The full length is returned without the terminator, whatever was copied, so a caller can ask
    // with a null buffer first and then allocate one byte more.
    return g_log.size();
}
__attribute__((visibility("default"))) void fake_clicker_reset(void) {
    std::lock_guard<std::mutex> lock(g_log_mutex);
    g_log.clear();
}
// stream_ok 0: initializeAudio leaves the stream closed and startMetronome cannot play.
// time_scale multiplies every click interval.
__attribute__((visibility("default"))) void fake_clicker_configure(int stream_ok, double time_scale) {
    g_stream_ok = stream_ok;
    g_time_scale = time_scale;
}
__attribute__((visibility("default"))) void fake_clicker_fail_create(int fail) { g_fail_create = fail; }
// count: clicks (position 1) that every stopMetronome reports from another thread before it returns.
__attribute__((visibility("default"))) void fake_clicker_clicks_in_stop(int count) { g_clicks_in_stop = count; }
// Falls only on release, not on destroyAudio, so a nonzero value after teardown shows an engine
// that was never released.
__attribute__((visibility("default"))) int fake_clicker_engines_alive(void) { return g_alive.load(); }
}
