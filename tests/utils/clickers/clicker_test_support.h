// Helpers of the click engine tests: a running application with the colour table, recorded sample
// reads, a recording sound player and visual clicker, stand-in tabs with beat dots.
#pragma once
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLibrary>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "appcode/utils/clickers/base.h"
#include "appcode/utils/clickers/legacy.h"
#include "appcode/utils/clickers/visual.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/sound_player.h"
#include "appcode/utils/tab_protocol.h"
#include "appcode/widgets/beat_dot_row.h"
#include "appcode/widgets/flashing_point.h"

namespace rvx::test {

inline ColorPallet test_color_pallet() {
    ColorPallet p;
    p.red = QColor::fromRgbF(1, 0, 0, 1);
    p.yellow = QColor::fromRgbF(0.8f, 0.8f, 0, 1);
    p.green = QColor::fromRgbF(0, 1, 0, 1);
    p.dots = {{0, {QColor("#000000"), QColor("#222222")}},
              {1, {QColor("#246528"), QColor("#3D7C41")}},
              {2, {QColor("#9E854D"), QColor("#FFAB00")}},
              {3, {QColor("#8F4D4F"), QColor("#D50100")}}};
    return p;
}

// A running application as the click engines see it; records the errors it is told.
// An engine that records every call as text.
struct RecordingEngine : RytmoClickerBase {
    std::mutex m;
    std::vector<std::string> calls;
    const std::string& name() const override {
        static const std::string n = "Recording";
        return n;
    }
    static std::string list(const std::vector<int>& v) {
        std::string s = "[";
        for (std::size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + std::to_string(v[i]);
        return s + "]";
    }
    void rec(std::string s) {
        std::lock_guard l(m);
        calls.push_back(std::move(s));
    }
    void start(int bpm, const std::vector<int>& c, int d) override {
        rec("start(" + std::to_string(bpm) + ", " + list(c) + ", " + std::to_string(d) + ")");
    }
    void stop() override { rec("stop()"); }
    void destroy() override { rec("destroy()"); }
    void set_bpm(int v) override { rec("set_bpm(" + std::to_string(v) + ")"); }
    void set_clicks(const std::vector<int>& c) override { rec("set_clicks(" + list(c) + ")"); }
    void set_division(int d) override { rec("set_division(" + std::to_string(d) + ")"); }
    void set_song(int bpm, const std::vector<int>& c, int d) override {
        rec("set_song(" + std::to_string(bpm) + ", " + list(c) + ", " + std::to_string(d) + ")");
    }
    std::vector<std::string> take() {
        std::lock_guard l(m);
        return std::exchange(calls, {});
    }
};

struct TestApp {
    MainApp app;
    std::vector<QString> errors;
    ScopedErrorPresenter presenter{app, [this](const QString&, const QString& message) { errors.push_back(message); }};
    explicit TestApp(const std::string& device = "linux", bool debug = false,
                     const std::string& sample_name = "default") {
        app.device = device;
        app.debug = debug;
        app.audio_preferences = Json{{"sample_name", sample_name}};
        app.color_pallet = test_color_pallet();
    }
};

// The engines' sample reader while alive: 64 samples whose first value tells the file (1 normal,
// 2 accent, 3 strong, +10 for "wood", +20 for "cowbell"). Records every path read.
struct RecordingSampleReader {
    std::mutex mutex;
    std::vector<std::string> paths;
    std::string fail_path;  // reading this path throws
    std::vector<std::string> read() {
        std::lock_guard<std::mutex> lock(mutex);
        return paths;
    }

private:
    std::vector<float> samples(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        paths.push_back(path);
        if (!fail_path.empty() && path == fail_path) throw std::runtime_error("No such file: " + path);
        float v = path.find("normal") != std::string::npos ? 1 : path.find("accent") != std::string::npos ? 2 : 3;
        if (path.find("/wood/") != std::string::npos) v += 10;
        if (path.find("/cowbell/") != std::string::npos) v += 20;
        return std::vector<float>(64, v);
    }
    ScopedSampleReader installed_{[this](const std::string& path) { return samples(path); }};
};

// Records loads and plays, with the worker clock's time of each play.
class RecordingSoundPlayer : public SoundPlayer {
public:
    struct Play {
        int id;
        WorkerClock::time_point at;
    };
    // output: what has_output() answers (false: a player that found no audio output).
    explicit RecordingSoundPlayer(WorkerClock* clock = nullptr, bool output = true) : clock_(clock), output_(output) {}
    void load(int id, std::vector<float> samples) override {
        std::lock_guard<std::mutex> lock(mutex_);
        loaded_.emplace_back(id, samples.empty() ? 0.0f : samples[0]);
    }
    bool has_sound(int id) const override {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [i, v] : loaded_)
            if (i == id) return true;
        return false;
    }
    // Records when it is called, on the worker clock (not the time asked for).
    void play_at(int id, Clock::time_point) override {
        const auto at = (clock_ ? *clock_ : WorkerClock::steady()).now();
        std::lock_guard<std::mutex> lock(mutex_);
        plays_.push_back({id, at});
    }
    bool has_output() const override { return output_; }
    std::vector<Play> plays() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return plays_;
    }
    std::vector<std::pair<int, float>> loaded() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return loaded_;
    }

private:
    WorkerClock* clock_;
    bool output_;
    mutable std::mutex mutex_;
    std::vector<std::pair<int, float>> loaded_;
    std::vector<Play> plays_;
};

// A worker clock whose time moves only through advance(); waits poll it briefly.
class ManualWorkerClock : public WorkerClock {
public:
    time_point now() const override { return time_point(std::chrono::nanoseconds(ns_.load())); }
    void wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, time_point) override {
        cv.wait_for(lock, std::chrono::milliseconds(1));
    }
    void set(double seconds) { ns_.store(static_cast<long long>(seconds * 1e9 + 0.5)); }
    double seconds() const { return ns_.load() / 1e9; }
    static double seconds_of(time_point t) {
        return std::chrono::duration<double>(t.time_since_epoch()).count();
    }

private:
    std::atomic<long long> ns_{1'000'000'000};  // start at 1 s, away from the clock's epoch
};

// Records every update, on whichever thread it comes; optionally throws from it.
class RecordingVisualClicker : public VisualClicker {
public:
    RecordingVisualClicker() : VisualClicker(nullptr) {}
    std::atomic<bool> throw_on_update{false};
    void update(int count, int strength) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            updates_.emplace_back(count, strength);
        }
        if (throw_on_update) throw std::runtime_error("dot gone");
    }
    std::vector<std::pair<int, int>> updates() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return updates_;
    }
    size_t size() const { return updates().size(); }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<int, int>> updates_;
};

// The metronome tab as the visual clicker and the dots see it: the tab's own row of clickable
// dots (BeatDotRow), drawn from params.
class MetronomeTabStub : public QWidget, public TabBeatDotRow, public ClicksParamsHandler {
public:
    std::vector<int> params;
    std::vector<std::pair<int, int>> item_writes;
    BeatDotRow* row;
    bool offers_row = true;  // false: the tab gives the visual clicker no row
    explicit MetronomeTabStub(std::vector<int> pattern = {2, 1, 1, 1}) : params(std::move(pattern)) {
        row = new BeatDotRow(this, this);
        draw_flashing_points();
    }
    QWidget* beat_dot_row() const override { return offers_row ? row : nullptr; }
    std::vector<int> clicks_params() const override { return params; }
    void set_clicks_params_item(int index, int strength) override {
        params.at(static_cast<size_t>(index)) = strength;
        item_writes.emplace_back(index, strength);
    }
    // The metronome tab's rebuild, here at once (the tab queues it).
    void draw_flashing_points() { row->draw(params); }
    FlashingPointLabel* dot(int i) const { return FlashingPointLabel::row_dots(row).at(static_cast<size_t>(i)); }
    std::vector<QString> colors() const {
        std::vector<QString> out;
        for (auto* d : FlashingPointLabel::row_dots(row)) out.push_back(d->color().name(QColor::HexRgb).toUpper());
        return out;
    }
};

class ConcertTabStub : public QWidget, public TabBlinkingDot {
public:
    FlashingPointLabel* dot;
    ConcertTabStub() {
        dot = new FlashingPointLabel(0, nullptr, 0, false, this);
        dot->set_alignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    BeatDot* blinking_dot() const override { return dot; }
};

inline QString hex(const QColor& c) { return c.name(QColor::HexRgb).toUpper(); }

// The control functions of a stand-in module built by fake_modules.cmake.
#ifdef RVX_FAKE_CLICKER_DIR
struct FakeModule {
    QLibrary lib;
    size_t (*log_fn)(char*, size_t);
    void (*reset_fn)();
    void (*configure_fn)(int, double);
    void (*fail_create_fn)(int);
    int (*alive_fn)();
    void (*clicks_in_stop_fn)(int);
    explicit FakeModule(const std::string& module)
        : lib(QStringLiteral(RVX_FAKE_CLICKER_DIR "/") + QString::fromStdString(module)) {
        if (!lib.load()) throw std::runtime_error(lib.errorString().toStdString());
        log_fn = reinterpret_cast<decltype(log_fn)>(lib.resolve("fake_clicker_log"));
        reset_fn = reinterpret_cast<decltype(reset_fn)>(lib.resolve("fake_clicker_reset"));
        configure_fn = reinterpret_cast<decltype(configure_fn)>(lib.resolve("fake_clicker_configure"));
        fail_create_fn = reinterpret_cast<decltype(fail_create_fn)>(lib.resolve("fake_clicker_fail_create"));
        alive_fn = reinterpret_cast<decltype(alive_fn)>(lib.resolve("fake_clicker_engines_alive"));
        clicks_in_stop_fn = reinterpret_cast<decltype(clicks_in_stop_fn)>(lib.resolve("fake_clicker_clicks_in_stop"));
    }
    std::vector<std::string> calls() const {
        std::string buf(log_fn(nullptr, 0) + 1, '\0');
        buf.resize(log_fn(buf.data(), buf.size()));
        std::vector<std::string> out;
        size_t start = 0;
        for (size_t nl; (nl = buf.find('\n', start)) != std::string::npos; start = nl + 1)
            out.push_back(buf.substr(start, nl - start));
        return out;
    }
    void reset(int stream_ok = 1, double time_scale = 1.0) {
        reset_fn();
        configure_fn(stream_ok, time_scale);
        fail_create_fn(0);
        clicks_in_stop_fn(0);
    }
    // Every stop reports count clicks from another thread before it returns.
    void clicks_in_stop(int count) { clicks_in_stop_fn(count); }
};
#endif

}  // namespace rvx::test
