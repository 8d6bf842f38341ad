// The shared library through its C entry point, on real PortAudio streams: no device, an unpaced
// null device, a file capture of what was played, and a private dummy JACK server in real time.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "rytmoclicker_api.h"
#include "support/jack_server.h"
#include "support/test_support.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using rvx::test::use_alsa_default;

constexpr std::uint64_t kN = 48000ull * 60 * 4;
// Adding d before dividing by 2d rounds to the nearest frame: for k = 1 and d = 897 the exact
// 12842.8 gives 12843.
std::uint64_t ideal_onset(std::uint64_t k, std::uint64_t d) { return (2 * k * kN + d) / (2 * d); }

#ifdef __SANITIZE_ADDRESS__
// ALSA loads and unloads its plugin modules at every open. Memory still referenced from an
// unloaded module's data looks leaked to the leak checker; kept resident, it is not.
const bool g_alsa_plugins_pinned = [] {
    const QDir dir("/usr/lib/x86_64-linux-gnu/alsa-lib");
    for (const QString& name : dir.entryList({"libasound_module_*.so"}, QDir::Files)) {
        // RTLD_NODELETE keeps a module mapped even after ALSA closes its own handle. The handles
        // returned here are not needed and are dropped.
        dlopen(dir.filePath(name).toLocal8Bit().constData(), RTLD_NOW | RTLD_NODELETE);
    }
    return true;
}();
#endif

// The library is loaded at the first call and never closed, so the table and its function pointers
// stay valid until the process ends. If loading fails, each caller gets an exception instead of a
// null table.
const RytmoclickerApi& api() {
    static const RytmoclickerApi* table = [] {
        const std::string path = rvx::test::build_dir().toStdString() + "/librytmoclicker_pa.so";
        // RTLD_LOCAL keeps the library's symbols out of the global scope, so the test reaches it
        // only through the entry point.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) return static_cast<const RytmoclickerApi*>(nullptr);
        auto get = reinterpret_cast<rytmoclicker_get_api_fn>(dlsym(handle, RYTMOCLICKER_ENTRY_POINT));
        return get ? get() : nullptr;
    }();
    if (!table) throw std::runtime_error(std::string("cannot load librytmoclicker_pa.so: ") + dlerror());
    return *table;
}

// Captures what the process writes to a file descriptor (2: standard error) while alive.
class FdCapture {
public:
    explicit FdCapture(int fd) : fd_(fd) {
        // Text still waiting in stdio buffers belongs to the time before the capture, and would
        // otherwise end up in the file.
        std::fflush(nullptr);
        char tmpl[] = "/tmp/rvx-fd-XXXXXX";
        const int tmp = mkstemp(tmpl);
        path_ = tmpl;
        saved_ = dup(fd_);
        // Works on the descriptor itself, so it also catches what C libraries such as ALSA write,
        // which replacing a C++ stream buffer would miss.
        dup2(tmp, fd_);
        // fd_ now refers to the same open file, so this second descriptor is no longer needed.
        close(tmp);
    }
    ~FdCapture() {
        // Pending text must be flushed before the descriptor is switched back, or it would go to
        // the real output.
        std::fflush(nullptr);
        dup2(saved_, fd_);
        close(saved_);
        unlink(path_.c_str());
    }
    // Returns everything since the capture began, not just what is new; callers cut off the
    // earlier part themselves. It reads through its own open file, so the write position is not
    // disturbed.
    std::string text() const {
        std::fflush(nullptr);
        std::ifstream in(path_);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

private:
    int fd_;
    int saved_;
    std::string path_;
};

// Filled by the engine's callback on another thread while the test waits. The entries may be read
// only under the mutex; count can be read without it.
struct Reports {
    struct Entry {
        std::uint8_t position, strength;
        Clock::time_point at;
    };
    std::mutex mutex;
    std::vector<Entry> entries;
    std::atomic<std::size_t> count{0};
    std::atomic<bool> on_audio_thread{false};

    // Static, as the C interface takes a plain function and a user pointer that leads back to the
    // object.
    static void on_click(void* user, std::uint8_t position, std::uint8_t strength) {
        auto* self = static_cast<Reports*>(user);
        std::lock_guard lock(self->mutex);
        self->entries.push_back({position, strength, Clock::now()});
        // Set after the entry is added, so a test that sees count reach n can rely on n entries
        // being there.
        self->count = self->entries.size();
    }
    // Polls with a time limit, so a stream that never clicks fails the test instead of hanging it.
    bool wait_for(std::size_t n, std::chrono::milliseconds timeout = 5000ms) const {
        const auto deadline = Clock::now() + timeout;
        while (count < n && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
        return count >= n;
    }
};

// One engine of the shared library, released at the end of the scope.
class Engine {
public:
    Engine() : e_(api().create()) {}
    // Neither stops nor destroys first: releasing an engine that is still playing has to work by
    // itself, and ReleasedWhilePlayingWithoutDestroy depends on that.
    ~Engine() { api().release(e_); }
    void* operator*() const { return e_; }

    void init(bool debug) { api().initializeAudio(e_, debug ? 1 : 0); }
    // The engine gets the address of r, so r must exist as long as clicks can arrive. Tests either
    // declare it before the Engine or call destroy() before the scope ends.
    void connect(Reports& r) { api().setCallback(e_, &Reports::on_click, &r); }
    void sounds() {
        // strength s: 64 samples of s / 4, then silence
        for (std::uint8_t s = 1; s <= 3; ++s) {
            // The levels 0.25, 0.5 and 0.75 are exact in a float and none is zero, so recorded
            // samples can be compared with == and the first click found in silence.
            const std::vector<float> wave(64, float(s) / 4.0f);
            api().assignFloatAudio(e_, s, wave.data(), wave.size());
        }
    }
    // The order of the calls matters to NullDeviceStartStopAndTheDebugLines, which compares the
    // lines that they print.
    void play(std::uint16_t bpm, std::uint8_t division, std::vector<std::uint8_t> pattern) {
        api().setClicks(e_, pattern.data(), pattern.size());
        api().setBPM(e_, bpm);
        api().setDivision(e_, division);
        api().startMetronome(e_);
    }
    void stop() { api().stopMetronome(e_); }
    void destroy() { api().destroyAudio(e_); }
    bool open() const { return api().streamOpen(e_) == 1; }
    bool running() const { return api().streamRunning(e_) == 1; }

private:
    void* e_;
};

class ClickStream : public ::testing::Test {
protected:
    void SetUp() override {
        // No test may reach a JACK server it did not start.
        setenv("JACK_DEFAULT_SERVER", ("rvx-absent-" + std::to_string(getpid())).c_str(), 1);
    }
};

TEST_F(ClickStream, WithoutADeviceTheOpenFailsVisiblyAndNothingCrashes) {
    use_alsa_default("pcm.!default { type hw card 99 }");
    Engine engine;
    Reports reports;
    std::string err, out;
    {
        FdCapture capture_err(STDERR_FILENO);
        rvx::test::StdoutCapture capture_out;
        engine.init(false);
        // Written after the initialisation. It appears in the capture only if standard error works
        // normally again by then.
        std::fputs("after-init\n", stderr);
        engine.connect(reports);
        engine.sounds();
        // There is no stream to start, so this must do nothing and leave running() false.
        engine.play(120, 4, {2, 1, 1, 1});
        EXPECT_FALSE(engine.running());
        engine.stop();
        engine.destroy();
        // Read before the captures end, since their destructors remove the collected text.
        err = capture_err.text();
        out = capture_out.text();
    }
    EXPECT_NE(err.find("PortAudio error opening stream: Device unavailable\n"), std::string::npos) << err;
    EXPECT_NE(err.find("after-init\n"), std::string::npos) << "standard error was not given back";
    EXPECT_EQ(out, "") << "debug lines with debug off";
    EXPECT_FALSE(engine.open());
    EXPECT_EQ(reports.count, 0u);
}

// The audio start made ahead (prepareAudio, on another thread) prints nothing, not even its failure;
// the initialisation that takes it reports and opens as its own start would. A debug
// initialisation starts over, with the sound libraries' lines shown.
TEST_F(ClickStream, PreparedStartPrintsNothingAndTheInitialisationTakesIt) {
    struct Case {
        const char* device;
        bool debug, opens;
        const char* error;  // what the initialisation writes to standard error, in part
    };
    const Case cases[] = {
        {"pcm.!default { type null }", false, true, ""},
        {"pcm.!default { type hw card 99 }", false, false, "PortAudio error opening stream: Device unavailable\n"},
        {"pcm.!default { type hw card 99 }", true, false, "ALSA lib"},
    };
    for (const Case& c : cases) {
        use_alsa_default(c.device);
        Engine engine;
        std::string prepared_err, prepared_out, init_err;
        {
            FdCapture err(STDERR_FILENO);
            rvx::test::StdoutCapture out;
            // Joined at once, so the prepared start is complete before the initialisation looks
            // for it.
            std::thread([&] { api().prepareAudio(*engine); }).join();
            prepared_err = err.text();
            prepared_out = out.text();
            engine.init(c.debug);
            // The capture holds everything from its beginning, so what the preparation wrote is
            // cut off to leave the lines of the initialisation.
            init_err = err.text().substr(prepared_err.size());
        }
        EXPECT_EQ(prepared_err, "") << c.device;
        EXPECT_EQ(prepared_out, "") << c.device;
        EXPECT_EQ(engine.open(), c.opens) << c.device;
        // An empty expected text is found in any string, so for the null device this check says
        // nothing. The one below then requires that nothing was written.
        EXPECT_NE(init_err.find(c.error), std::string::npos) << c.device << ": " << init_err;
        if (!c.debug && c.opens) EXPECT_EQ(init_err, "");
        engine.destroy();
    }
}

TEST_F(ClickStream, NullDeviceStartStopAndTheDebugLines) {
    use_alsa_default("pcm.!default { type null }");
    Engine engine;
    Reports reports;
    rvx::test::StdoutCapture capture;
    engine.init(true);
    ASSERT_TRUE(engine.open());
    EXPECT_FALSE(engine.running());
    engine.connect(reports);
    engine.sounds();
    engine.stop();  // never started: silent
    // Taken after the early stop, so this part holding only the backend line shows that the stop
    // printed nothing.
    const std::string before_start = capture.text();

    engine.play(120, 4, {2, 1, 1, 1});
    EXPECT_TRUE(engine.running());
    api().startMetronome(*engine);  // already playing: no restart
    // Six clicks go past the end of the four-beat pattern and so cover the wrap to position 1.
    ASSERT_TRUE(reports.wait_for(6));
    engine.stop();
    EXPECT_FALSE(engine.running());
    const std::size_t at_stop = reports.count;
    // The null device does not wait for real time, so a stream still running would add many clicks
    // in this pause.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(reports.count, at_stop) << "a click was reported after stopMetronome returned";
    engine.destroy();
    EXPECT_FALSE(engine.open());

    {
        std::lock_guard lock(reports.mutex);
        const int positions[] = {1, 2, 3, 4, 1, 2};
        const int strengths[] = {2, 1, 1, 1, 2, 1};
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(reports.entries[k].position, positions[k]);
            EXPECT_EQ(reports.entries[k].strength, strengths[k]);
        }
    }
    const std::string lines = capture.text();
    // setBPM and setDivision each recalculate the click length, hence the two "calculating" lines
    // around "new division4". setClicks prints nothing.
    EXPECT_EQ(before_start, "PORTAUDIO używa backendu audio: ALSA\n");
    EXPECT_EQ(lines.substr(before_start.size()),
              "calculating new frames24000\n"
              "new division4\n"
              "calculating new frames24000\n"
              "Metronome started with BPM: 120\n"
              "Metronome already started\n"
              "Metronome stopped\n"
              "PORTAUDIO backend destroyed\n");
}

TEST_F(ClickStream, StartStopDestroyInALoopNeverHangs) {
    use_alsa_default("pcm.!default { type null }");
    for (int round = 0; round < 15; ++round) {
        SCOPED_TRACE(round);
        Reports reports;
        Engine engine;
        engine.init(false);
        engine.connect(reports);
        engine.sounds();
        for (int run = 0; run < 3; ++run) {
            engine.play(300, 16, {1, 2});
            // count keeps growing over the three runs, so the target is relative: each run must
            // bring new clicks of its own.
            ASSERT_TRUE(reports.wait_for(reports.count + 2));
            engine.stop();
        }
        // Odd rounds leave the stream playing, so that destroy() has to stop it and cannot rely on
        // a stop before it.
        if (round % 2) engine.play(200, 4, {3});  // destroyed while playing
        engine.destroy();
    }
}

TEST_F(ClickStream, ReleasedWhilePlayingWithoutDestroy) {
    use_alsa_default("pcm.!default { type null }");
    Reports reports;
    {
        Engine engine;
        engine.init(false);
        engine.connect(reports);
        engine.play(300, 16, {1});
        // Makes sure the callback is really active when the scope ends and the engine is released.
        ASSERT_TRUE(reports.wait_for(3));
    }
    const std::size_t after = reports.count;
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(reports.count, after);
}

struct CaptureCase {
    std::uint16_t bpm;
    std::uint8_t division;
};
class FileCapture : public ClickStream, public ::testing::WithParamInterface<CaptureCase> {};

// What the stream played, sample by sample: every onset on the exact grid, every click's samples.
TEST_P(FileCapture, OnsetsOfThePlayedClicksLieOnTheExactGrid) {
    const auto [bpm, division] = GetParam();
    const std::string path = rvx::test::sandbox_dir().toStdString() + "/played-" + std::to_string(bpm) + "-" +
                             std::to_string(division) + ".raw";
    // The ALSA file plugin writes the samples to path and passes them on to the null device, so
    // the recording goes faster than real time.
    use_alsa_default("pcm.!default { type file slave.pcm \"rvxnull\" file \"" + path +
                     "\" format \"raw\" }\npcm.rvxnull { type null }");
    Reports reports;
    {
        Engine engine;
        engine.init(false);
        ASSERT_TRUE(engine.open());
        engine.connect(reports);
        engine.sounds();
        engine.play(bpm, division, {2, 1, 0, 3});
        ASSERT_TRUE(reports.wait_for(60));
        engine.stop();
        // Closes the stream before the file is read, so the recording is complete.
        engine.destroy();
    }
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // The file has no header and is read as one 32-bit float per frame, so an index in samples is
    // a frame number.
    std::vector<float> samples(std::size_t(in.tellg()) / sizeof(float));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * sizeof(float)));
    // The stream can play silence before the metronome starts. The first click has strength 2, so
    // the first sample that is not zero is frame 0 of the grid.
    std::size_t first = 0;
    while (first < samples.size() && samples[first] == 0.0f) ++first;
    ASSERT_LT(first, samples.size()) << "nothing was played";

    const std::uint64_t d = std::uint64_t(bpm) * division;
    const float level[] = {0.5f, 0.25f, 0.0f, 0.75f};  // strengths 2, 1, 0, 3
    std::uint64_t clicks = 0;
    // Checks only clicks whose whole length is in the file. The recording may end in the middle of
    // one.
    for (std::uint64_t k = 0; first + ideal_onset(k + 1, d) <= samples.size(); ++k, ++clicks) {
        const std::uint64_t from = first + ideal_onset(k, d), to = first + ideal_onset(k + 1, d);
        for (std::uint64_t f = from; f < to; ++f) {
            const float want = f - from < 64 ? level[k % 4] : 0.0f;
            if (samples[f] != want) FAIL() << "click " << k << ", frame " << f - from << ": " << samples[f];
        }
    }
    // Guards against an almost empty recording, for which the loop would pass after few
    // comparisons or none.
    EXPECT_GE(clicks, 40u);
}

// 150 × 4 gives a whole 19200 frames. 299 × 3 and 130 × 16 give 12842.8 and 5538.5, where adding
// up a rounded length would leave the grid after a few clicks.
INSTANTIATE_TEST_SUITE_P(Tempos, FileCapture,
                         ::testing::Values(CaptureCase{150, 4}, CaptureCase{299, 3}, CaptureCase{130, 16}));

class JackStream : public ClickStream {
protected:
    // One server serves all tests of the suite. If it cannot start, the reason is kept and each
    // test is skipped instead of failing.
    static void SetUpTestSuite() {
        server_ = new rvx::test::JackServer();
        if (!server_->start()) skip_reason_ = "jackd cannot start here: " + server_->error();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    // Does not call ClickStream::SetUp, which would point JACK at a server that does not exist.
    // The suite's own server is exported instead.
    void SetUp() override {
        if (!skip_reason_.empty()) GTEST_SKIP() << skip_reason_;
        server_->export_default_server();
        ASSERT_TRUE(server_->route_alsa_default());
    }
    static inline rvx::test::JackServer* server_ = nullptr;
    static inline std::string skip_reason_;
};

TEST_F(JackStream, ReportsArriveAtTheTemposRateInRealTime) {
    Engine engine;
    Reports reports;
    engine.init(false);
    ASSERT_TRUE(engine.open());
    engine.connect(reports);
    engine.sounds();
    engine.play(240, 4, {2, 1, 1, 1});  // 12000 frames: four clicks a second
    ASSERT_TRUE(engine.running());
    std::this_thread::sleep_for(3s);
    engine.stop();
    engine.destroy();

    std::lock_guard lock(reports.mutex);
    // Paced by the server's clock: a few seconds give about four clicks a second, not thousands.
    ASSERT_GE(reports.entries.size(), 8u);
    // Three seconds at four clicks a second give about 12. The range leaves room for the start and
    // stop of the stream but rules out an unpaced one.
    ASSERT_LE(reports.entries.size(), 16u);
    const double seconds =
        std::chrono::duration<double>(reports.entries.back().at - reports.entries.front().at).count();
    // n clicks have n - 1 gaps between them. Averaging over the run evens out the jitter of single
    // reports, and 12000 frames at 48000 a second are 0.25 s.
    const double interval = seconds / double(reports.entries.size() - 1);
    EXPECT_NEAR(interval, 0.25, 0.04);
    for (std::size_t k = 0; k < reports.entries.size(); ++k) EXPECT_EQ(reports.entries[k].position, k % 4 + 1);
}

TEST_F(JackStream, StartStopDestroyInALoop) {
    for (int round = 0; round < 4; ++round) {
        Engine engine;
        Reports reports;
        engine.init(false);
        ASSERT_TRUE(engine.open());
        engine.connect(reports);
        // No sounds are assigned here; clicks are reported all the same.
        engine.play(300, 16, {1});
        ASSERT_TRUE(reports.wait_for(2));
        engine.stop();
        // Starts again on the same open stream and is then destroyed while playing.
        engine.play(300, 16, {1});
        engine.destroy();
    }
}

}  // namespace
