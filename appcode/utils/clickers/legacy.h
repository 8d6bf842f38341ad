#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "appcode/utils/clickers/base.h"
#include "appcode/utils/sound_player.h"

namespace rvx {

class MainApp;

// The time base of the fallback engine's worker: steady_clock, or a manual clock in tests.
class WorkerClock {
public:
    using time_point = std::chrono::steady_clock::time_point;
    virtual ~WorkerClock() = default;
    virtual time_point now() const = 0;
    // Sleeps until deadline or until cv is notified (it may return early); lock is held again on return.
    virtual void wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, time_point deadline) = 0;
    static WorkerClock& steady();
};

// The click engine that needs no native module: a worker thread sleeps until each click's deadline
// and hands the sound player each click with its deadline, at whose sample the player places it.
class LegacyClicker final : public RytmoClickerBase {
public:
    static inline const std::string NAME = "Legacy Rytmoclicker";

    struct Token {};
    explicit LegacyClicker(Token) {}
    ~LegacyClicker() override;

    // The live engine, initialised again, or a new one.
    static std::shared_ptr<LegacyClicker> create();

    const std::string& name() const override { return NAME; }
    void start(int bpm, const std::vector<int>& clicks_params, int division) override;
    void stop() override;
    // Forgets the engine: the next create() makes a new one. A running worker goes on.
    void destroy() override;
    void set_bpm(int value) override;
    void set_clicks(const std::vector<int>& clicks_params) override;
    void set_division(int division) override;
    // False when the last start found no audio output: it showed the error and started no worker.
    bool output_ok() const override;

    void load_sound_table();
    void play(int strength);
    bool worker_running() const;

    using SoundPlayerFactory = std::function<std::shared_ptr<SoundPlayer>()>;

private:
    static SoundPlayerFactory exchange_sound_player_factory(SoundPlayerFactory factory);
    static WorkerClock* exchange_worker_clock(WorkerClock* clock);

public:
    // Install the player factory (empty: make_sound_player) / the worker's clock (nullptr:
    // steady_clock) while alive.
    using ScopedSoundPlayerFactory = ScopedHook<SoundPlayerFactory, &LegacyClicker::exchange_sound_player_factory>;
    using ScopedWorkerClock = ScopedHook<WorkerClock*, &LegacyClicker::exchange_worker_clock>;

private:
    void initialise();
    void end_worker();
    void _start_clicker(WorkerClock::time_point started);
    std::optional<std::chrono::steady_clock::duration> interval() const;

    static InstanceSlot<LegacyClicker> slot_;

    MainApp* app = nullptr;
    std::shared_ptr<SoundPlayer> player_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    int count = 1;
    bool running = false;
    int bpm = 0;       // 0: not set
    int division = 0;  // 0: not set
    int count_to = 0;
    std::vector<int> clicks_params;
    bool worker_active_ = false;
    bool output_ok_ = true;
    std::thread thread;
};

using ScopedSoundPlayerFactory = LegacyClicker::ScopedSoundPlayerFactory;
using ScopedWorkerClock = LegacyClicker::ScopedWorkerClock;

}  // namespace rvx
