/*
 * Plays a click pattern from one worker thread. create() hands out the live engine or a new one
 * and initialises it, start() replaces the worker, and _start_clicker() loops until stop() clears
 * running. The setters change the tempo and pattern under mutex_, which the worker holds except
 * while it waits, and set_bpm() and set_division() wake it through wake_ so that the change counts
 * at once. Clicks are scheduled from deadline to deadline rather than from the time of waking.
 */
#include "appcode/utils/clickers/legacy.h"

#include <atomic>
#include <stdexcept>
#include <utility>

#include "appcode/const.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/misc.h"

namespace rvx {
namespace {
class SteadyWorkerClock final : public WorkerClock {
public:
    time_point now() const override { return std::chrono::steady_clock::now(); }
    void wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, time_point deadline) override {
        cv.wait_until(lock, deadline);
    }
};

std::atomic<WorkerClock*> g_worker_clock{nullptr};
std::mutex g_factory_mutex;
LegacyClicker::SoundPlayerFactory g_factory;

WorkerClock& worker_clock() {
    WorkerClock* c = g_worker_clock.load();
    return c ? *c : WorkerClock::steady();
}
}  // namespace

WorkerClock& WorkerClock::steady() {
    static SteadyWorkerClock clock;
    return clock;
}

InstanceSlot<LegacyClicker> LegacyClicker::slot_;

LegacyClicker::SoundPlayerFactory LegacyClicker::exchange_sound_player_factory(SoundPlayerFactory factory) {
    std::lock_guard<std::mutex> lock(g_factory_mutex);
    return std::exchange(g_factory, std::move(factory));
}

WorkerClock* LegacyClicker::exchange_worker_clock(WorkerClock* clock) { return g_worker_clock.exchange(clock); }

std::shared_ptr<LegacyClicker> LegacyClicker::create() {
    auto [engine, live] = slot_.get_or_make([] { return std::make_shared<LegacyClicker>(Token{}); });
    if (live) debug_print("Legacy RytmoClicker already initialized");
    engine->initialise();
    return engine;
}

LegacyClicker::~LegacyClicker() {
    end_worker();
    debug_print("Legacy RytmoClicker DESTROYED");
}

void LegacyClicker::initialise() {
    debug_print("Legacy RytmoClicker ON");
    app = MainApp::get_running_app();
    if (!app) throw std::runtime_error(NAME + " needs a running application");
    {
        std::lock_guard<std::mutex> lock(mutex_);
        count = 1;
        running = true;
        // Zero means no interval, so a worker still running stays quiet until both bpm and
        // division are set again.
        bpm = 0;
        division = 0;
        count_to = 0;
        clicks_params.clear();
    }
    load_sound_table();
}

void LegacyClicker::load_sound_table() {
    // The player survives a repeated initialise(); only the samples are loaded again.
    if (!player_) {
        SoundPlayerFactory factory;
        {
            std::lock_guard<std::mutex> lock(g_factory_mutex);
            factory = g_factory;
        }
        player_ = factory ? factory() : make_sound_player();
    }
    const std::string sample_name = chosen_sample_name(*app);
    for (const auto& [strength, path_template] : SOUND_TABLE()) {
        const std::string path = sound_path(strength, sample_name);
        try {
            player_->load(strength, read_samples(path));
        } catch (const std::exception& e) {
            // The beat stays silent; the engine goes on, as with any sound the output cannot play.
            print_line("cannot load sound " + path + ": " + e.what());
        }
    }
}

void LegacyClicker::play(int strength) {
    if (player_) player_->play(strength);
}

void LegacyClicker::start(int bpm_value, const std::vector<int>& clicks, int division_value) {
    debug_print("Legacy RytmoClicker starting");
    // Comes before the lock: stop() takes mutex_ itself, and the worker needs it to finish.
    // Assigning to a thread that is still joinable would end the program.
    end_worker();  // never two workers
    std::unique_lock<std::mutex> lock(mutex_);
    bpm = bpm_value;
    count_to = static_cast<int>(clicks.size());
    clicks_params = clicks;
    division = division_value;
    // Without an output the click would play in silence: say so, as the native engines do, and stay
    // stopped.
    output_ok_ = player_ && player_->has_output();
    if (!output_ok_) {
        lock.unlock();
        show_output_error();
        return;
    }
    running = true;
    worker_active_ = true;
    // The grid is anchored at the call, not at whenever the new thread first runs.
    const WorkerClock::time_point started = worker_clock().now();
    // The new worker first waits for mutex_, which start() holds until it returns, so it sees all
    // the values set above.
    thread = std::thread([this, started]() { _start_clicker(started); });
}

void LegacyClicker::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running = false;
        count = 1;
    }
    wake_.notify_all();
    // A thread cannot join itself, so a stop() called on the worker only clears running and leaves
    // the loop to end.
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
}

void LegacyClicker::end_worker() {
    if (!thread.joinable()) return;
    stop();
}

void LegacyClicker::destroy() { slot_.forget(this); }

void LegacyClicker::set_bpm(int value) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        bpm = value;
    }
    wake_.notify_all();
}

void LegacyClicker::set_clicks(const std::vector<int>& clicks) {
    // No wake is needed: the pattern is read only when a click falls due.
    std::lock_guard<std::mutex> lock(mutex_);
    clicks_params = clicks;
    count_to = static_cast<int>(clicks.size());
}

void LegacyClicker::set_division(int value) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        division = value;
    }
    wake_.notify_all();
}

bool LegacyClicker::output_ok() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_ok_;
}

bool LegacyClicker::worker_running() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return worker_active_;
}

std::optional<std::chrono::steady_clock::duration> LegacyClicker::interval() const {
    if (bpm <= 0 || division <= 0) return std::nullopt;  // no interval exists: wait for a usable value
    // Division 4 gives one click per beat: 120 bpm makes 0.5 s, and division 8 halves that to 0.25
    // s.
    const std::chrono::duration<double> seconds(60.0 / bpm / (division / 4.0));
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(seconds);
}

// Each click is due one interval after the one before; the worker sleeps until then, so clicks keep
// the tempo's grid instead of drifting by the time each step takes.
void LegacyClicker::_start_clicker(WorkerClock::time_point started) {
    // Fetched once, so a clock installed later does not reach a running worker.
    WorkerClock& clock = worker_clock();
    std::unique_lock<std::mutex> lock(mutex_);
    try {
        count = 1;
        auto step = interval();
        int used_bpm = bpm;
        int used_division = division;
        // Empty until the first click, so a tempo change before it leaves due at the start time.
        std::optional<WorkerClock::time_point> last_click;
        WorkerClock::time_point due = started;  // the first click sounds at once
        while (running) {
            if (bpm != used_bpm || division != used_division) {
                step = interval();
                used_bpm = bpm;
                used_division = division;
                // With the last click at 10.0 s and the step cut from 0.5 s to 0.25 s, the next
                // falls due at 10.25 s.
                if (last_click && step) due = *last_click + *step;  // the new tempo counts from the last click
            }
            if (!step) {
                // The wait gives up mutex_, so a setter can get in and wake the loop; the second
                // is only an upper bound.
                clock.wait_until(lock, wake_, clock.now() + std::chrono::seconds(1));
                continue;
            }
            const WorkerClock::time_point now = clock.now();
            if (now < due) {
                clock.wait_until(lock, wake_, due);
                continue;
            }
            int strength = 0;
            if (count >= 1 && count <= static_cast<int>(clicks_params.size())) strength = clicks_params[count - 1];
            else if (!clicks_params.empty()) strength = clicks_params.back();  // past the end of a shortened pattern
            if (strength > 0) {
                if (player_) player_->play_at(strength, due);  // sounds at its deadline's sample, however late we woke
                // Runs with mutex_ held, so the visual clicker's update must not call engine
                // methods that lock it.
                visual_clicker_update(count, strength);
            }
            if (count >= count_to) count = 0;
            count += 1;
            // Takes the deadline, not now, so a late wake does not shift the grid.
            last_click = due;
            due += *step;
            // With a 500 ms step, due at 1000 ms and now at 2200 ms, 1200 / 500 gives 2, plus 1
            // makes 3 steps: due becomes 2500 ms.
            if (due <= now) due += *step * ((now - due) / *step + 1);  // after a stall: skip, keep the grid
        }
        worker_active_ = false;
        lock.unlock();
        debug_print("Stopped Legacy RytmoClicker");
    } catch (const std::exception& e) {
        // The lock is already released when debug_print() throws, and worker_active_ needs it.
        if (!lock.owns_lock()) lock.lock();
        worker_active_ = false;
        print_warning(std::string("Legacy RytmoClicker worker ended: ") + e.what());
    }
}

}  // namespace rvx
