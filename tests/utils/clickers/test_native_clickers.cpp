// The native-backed engines against stand-in modules that record every call.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>

#include "appcode/utils/clickers/native.h"
#include "appcode/utils/clickers/prestart.h"
#include "support/test_support.h"
#include "utils/clickers/clicker_test_support.h"

using namespace rvx;
using namespace rvx::test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Members are built from top to bottom, so the module folder is already redirected when the
// application, the sample reader and the fake module are created, and is put back only after they
// are gone. Keep that order when adding a member.
class NativeClickerTest : public ::testing::Test {
protected:
    // The expected call lists are exact, so each test has to begin with an empty record; the
    // constructor alone gives no such promise across tests.
    void SetUp() override { pa.reset(); }
    void TearDown() override {
        // Runs while the members are still alive: what the application still holds is let go
        // before the fakes and the folder guard are destroyed.
        if (app.app.AudioClickerClass) app.app.AudioClickerClass.reset();
        app.app.set_visual_clicker(nullptr);
    }
    // The calls after the first one naming engine #id ("setBPM #3 120" -> "setBPM 120").
    std::vector<std::string> calls_of(const FakeModule& m, int id) {
        // Works on copies of the recorded lines, so the record itself stays whole for other ids.
        // With id 1, "setBPM #1 120" has the tag at 6 and ends it at 9, where a space follows: it
        // is kept as "setBPM 120". "create #12" has a '2' at 9 and is skipped.
        std::vector<std::string> out;
        const std::string tag = " #" + std::to_string(id);
        for (std::string c : m.calls()) {
            auto pos = c.find(tag);
            if (pos == std::string::npos) continue;
            const auto end = pos + tag.size();
            // A tag that closes the line, as in "create #3", passes too, because end then equals
            // the size.
            if (end < c.size() && c[end] != ' ') continue;  // #1 vs #12
            c.erase(pos, tag.size());
            out.push_back(c);
        }
        return out;
    }
    // Gives 0 when no creation is on record, so it has to be called before a reset() that would
    // wipe the "create" line.
    int last_created(const FakeModule& m) {
        int id = 0;
        // The prefix is eight characters long, so "create #12" yields 12. Later matches overwrite
        // earlier ones, which leaves the newest engine.
        for (const auto& c : m.calls())
            if (c.rfind("create #", 0) == 0) id = std::stoi(c.substr(8));
        return id;
    }

    ScopedModuleFolder folder{RVX_FAKE_CLICKER_DIR};
    // "wood" is the sample set; it becomes the folder name in the paths the reader records.
    TestApp app{"linux", false, "wood"};
    RecordingSampleReader reader;
    FakeModule pa{"rytmoclicker_pa"};
};

TEST_F(NativeClickerTest, InitialisesNativeEngineThenDrivesItInThePartsOrder) {
    auto engine = RytmoClickerPA::create();
    // Fetched now because the reset further down clears the "create" line it is read from.
    const int id = last_created(pa);
    // The argument of initializeAudio is the debug flag, 0 here. Sounds 1, 2 and 3 are assigned in
    // the order in which the files are read below: normal, accent, strong.
    EXPECT_THAT(calls_of(pa, id), ElementsAre("create", "initializeAudio 0", "setCallback",
                                              "assignFloatAudio 1 64 11", "assignFloatAudio 2 64 12",
                                              "assignFloatAudio 3 64 13"));
    EXPECT_THAT(reader.read(), ElementsAre("./res/snd/wood/click_normal.wav", "./res/snd/wood/click_accent.wav",
                                           "./res/snd/wood/click_strong.wav"));
    pa.reset();
    // start hands over clicks, tempo and division before startMetronome, so the module begins with
    // the new values.
    engine->start(120, {2, 1, 1, 1}, 4);
    engine->set_bpm(60);             // retuned while playing, no restart
    engine->set_clicks({1, 0, 3});
    engine->set_division(8);
    // Tempo, clicks and division travel together in a single setSong, not as three separate
    // changes of a playing engine.
    engine->set_song(100, {3, 1}, 12);  // a new song: one call of the module
    engine->start(90, {2}, 4);       // start while playing passes the values on; the module keeps playing
    engine->stop();
    engine->destroy();
    EXPECT_THAT(calls_of(pa, id),
                ElementsAre("setClicks 2,1,1,1", "setBPM 120", "setDivision 4", "startMetronome", "setBPM 60",
                            "setClicks 1,0,3", "setDivision 8", "setSong 100 3,1 12", "setClicks 2", "setBPM 90",
                            "setDivision 4",
                            "startMetronome", "stopMetronome", "destroyAudio", "release"));
    // destroy() gives up the native engine while this object lives on. A later call then throws
    // instead of passing silently.
    EXPECT_FALSE(engine->has_native_engine());
    EXPECT_THROW(engine->stop(), std::logic_error);
}

// The audio start made ahead on main's worker: the engine step of the same module takes its engine
// (one engine, prepared before its initialisation); an engine step on another module leaves it,
// and it is released when dropped.
TEST_F(NativeClickerTest, TheEngineStepTakesTheAudioStartMadeAhead) {
    // SetUp resets only the PortAudio fake, so this second module needs a reset of its own.
    FakeModule aaudio{"rytmoclicker_aaudio"};
    aaudio.reset();
    {
        AudioPrestart ahead("rytmoclicker_pa", QStringLiteral(RVX_FAKE_CLICKER_DIR));
        auto engine = RytmoClickerPA::create();
        const int id = last_created(pa);
        // All these calls carry one id, which shows that the prepared engine is the one being
        // initialised. prepareAudio has to stand before initializeAudio.
        EXPECT_THAT(calls_of(pa, id), ElementsAre("create", "prepareAudio", "initializeAudio 0", "setCallback",
                                                  "assignFloatAudio 1 64 11", "assignFloatAudio 2 64 12",
                                                  "assignFloatAudio 3 64 13"));
        const std::vector<std::string> calls = pa.calls();
        // Counts over the unfiltered record, since calls_of shows a single id and would hide an
        // extra engine.
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("create", 0) == 0; }),
                  1) << "no second engine";
        engine->destroy();
    }
    pa.reset();
    {
        AudioPrestart ahead("rytmoclicker_aaudio", QStringLiteral(RVX_FAKE_CLICKER_DIR));
        auto engine = RytmoClickerPA::create();
        EXPECT_THAT(calls_of(pa, last_created(pa)).front(), "create") << "its own engine";
        // Dropped explicitly, inside the block, so the release can be checked before ahead goes
        // out of scope. The engine was prepared but never initialised, and still gets destroyAudio
        // and release.
        AudioPrestart::drop();
        const int prepared = last_created(aaudio);
        EXPECT_THAT(calls_of(aaudio, prepared), ElementsAre("create", "prepareAudio", "destroyAudio", "release"));
        engine->destroy();
    }
}

TEST_F(NativeClickerTest, DebugFlagReachesNativeEngineAndDebugLinesFollowTheCalls) {
    // Has to be set before create(), because the flag is passed on during the initialisation of
    // the native engine.
    app.app.debug = true;
    StdoutCapture out;
    auto engine = RytmoClickerPA::create();
    engine->start(120, {2, 1, 1, 1}, 4);
    engine->stop();
    engine->destroy();
    EXPECT_THAT(calls_of(pa, last_created(pa)), ::testing::Contains("initializeAudio 1"));
    // The whole output is compared: destroy() prints nothing here, as engine still holds the
    // object. The DESTROYED line belongs to letting go of the last reference.
    EXPECT_EQ(out.text(), "PortAudio Rytmoclicker ON\nPortAudio Rytmoclicker starting\nPortAudio Rytmoclicker stopped\n");
}

TEST_F(NativeClickerTest, ArgumentsOutsideTheNativeTypesFailBeforeReachingTheEngine) {
    auto engine = RytmoClickerPA::create();
    const int id = last_created(pa);
    pa.reset();
    // The range check has to precede any narrowing: cut to sixteen bits, 70000 would turn into
    // 4464, and cut to eight bits, 256 would turn into 0 and 300 into 44, all plausible values
    // that would hide the error.
    EXPECT_THROW(engine->set_bpm(70000), std::invalid_argument);
    EXPECT_THROW(engine->set_bpm(-1), std::invalid_argument);
    EXPECT_THROW(engine->set_division(256), std::invalid_argument);
    EXPECT_THROW(engine->set_clicks({1, 300}), std::invalid_argument);
    // A song whose any value does not fit reaches the engine with none of them.
    EXPECT_THROW(engine->set_song(120, {2, 1}, 999), std::invalid_argument);
    EXPECT_THROW(engine->set_song(120, {2, 256}, 4), std::invalid_argument);
    // In start the steps before the failing one have taken effect; the engine is not started.
    EXPECT_THROW(engine->start(120, {2, 1}, 999), std::invalid_argument);
    // The only calls on record come from start: clicks and tempo went through, 999 failed as
    // division, and startMetronome was not reached. The rejected setters and songs above left no
    // trace, not even the valid 1 in {1, 300}.
    EXPECT_THAT(calls_of(pa, id), ElementsAre("setClicks 2,1", "setBPM 120"));
    engine->destroy();
}

TEST_F(NativeClickerTest, EveryClickReachesTheVisualClickerSilentBeatsToo) {
    // The second argument scales time: a beat at 120 bpm lasts 0.5 s, and 0.5 s times 0.02 is the
    // 10 ms.
    pa.reset(1, 0.02);  // 120 bpm clicks every 10 ms
    auto visual = std::make_shared<RecordingVisualClicker>();
    app.app.set_visual_clicker(visual);
    auto engine = RytmoClickerPA::create();
    engine->start(120, {0, 1, 3}, 4);
    ASSERT_TRUE(wait_until([&] { return visual->size() >= 4; }));
    engine->stop();
    const auto u = visual->updates();
    // Pairs are the beat, counted from 1, and its strength. Three beats make a bar, so the fourth
    // report is beat 1 again. Only four are compared because more may arrive before stop() takes
    // effect.
    EXPECT_EQ(std::vector(u.begin(), u.begin() + 4),
              (std::vector<std::pair<int, int>>{{1, 0}, {2, 1}, {3, 3}, {1, 0}}));
    engine->destroy();
}

TEST_F(NativeClickerTest, ReportsWithoutVisualClickerOrWithAFailingOneNeverStopTheClick) {
    pa.reset(1, 0.02);
    auto engine = RytmoClickerPA::create();
    engine->start(120, {2, 1, 1, 1}, 4);
    // At 10 ms a click this leaves room for about four reports.
    QThread::msleep(40);  // clicks with no visual clicker: nothing to reach, nothing raised
    auto visual = std::make_shared<RecordingVisualClicker>();
    visual->throw_on_update = true;
    app.app.set_visual_clicker(visual);
    // The recorder counts an update even when it throws. Had the first exception ended the
    // clicking thread, the size would stay at 1 and the wait would time out.
    ASSERT_TRUE(wait_until([&] { return visual->size() >= 3; }));  // the module's thread survived the throws
    engine->stop();
    engine->destroy();
}

TEST_F(NativeClickerTest, RecreatingWhileHeldGivesTheSameEngineWithANewNativeEngine) {
    app.app.debug = true;
    auto held = RytmoClickerPA::create();  // the concert tab's reference
    const int first = last_created(pa);
    // The native engine goes, but held keeps the C++ object alive, and that is what create() finds
    // again.
    held->destroy();
    // Capturing starts only now, so the text holds the lines of the second creation alone.
    StdoutCapture out;
    auto again = RytmoClickerPA::create();
    EXPECT_EQ(again.get(), held.get());
    EXPECT_EQ(out.text(), "PortAudio Rytmoclicker already initialized\nPortAudio Rytmoclicker ON\n");
    const int second = last_created(pa);
    EXPECT_NE(first, second);
    // Nothing carries over from the first native engine: callback and all three samples have to be
    // handed to the new one.
    EXPECT_THAT(calls_of(pa, second), ElementsAre("create", "initializeAudio 1", "setCallback",
                                                  "assignFloatAudio 1 64 11", "assignFloatAudio 2 64 12",
                                                  "assignFloatAudio 3 64 13"));
    // A call through the old reference reaches the new native engine, so holders need not fetch
    // the object again.
    held->stop();
    EXPECT_EQ(calls_of(pa, second).back(), "stopMetronome");
    again->destroy();
}

TEST_F(NativeClickerTest, ReleasedEngineIsGoneAndTheNextCreationIsNew) {
    app.app.debug = true;
    StdoutCapture out;
    auto engine = RytmoClickerPA::create();
    engine->destroy();
    // The last reference goes here. create() must not keep the object alive by itself, or the next
    // call would print "already initialized" instead of a second plain ON.
    engine.reset();
    auto fresh = RytmoClickerPA::create();
    const std::string text = out.text();
    EXPECT_EQ(text, "PortAudio Rytmoclicker ON\nPortAudio Rytmoclicker  DESTROYED\nPortAudio Rytmoclicker ON\n");
    fresh->destroy();
}

TEST_F(NativeClickerTest, EachEngineClassKeepsItsOwnLiveInstance) {
    auto pa_engine = RytmoClickerPA::create();
    auto ios_engine = RytmoClickerIos::create();
    auto aaudio_engine = RytmoClickerAAUDIO::create();
    // The pointers have different types, so both are cast to the common base to compare the
    // objects.
    EXPECT_NE(static_cast<RytmoClickerBase*>(pa_engine.get()), static_cast<RytmoClickerBase*>(ios_engine.get()));
    EXPECT_EQ(ios_engine->name(), "IOS Rytmoclicker");
    EXPECT_EQ(aaudio_engine->name(), "AAUDIO Rytmoclicker");
    // While ios_engine is held, a second create() of that class returns it, and the other two live
    // engines do not interfere.
    EXPECT_EQ(RytmoClickerIos::create().get(), ios_engine.get());
    for (RytmoClickerNative* e : {static_cast<RytmoClickerNative*>(pa_engine.get()),
                                  static_cast<RytmoClickerNative*>(ios_engine.get()),
                                  static_cast<RytmoClickerNative*>(aaudio_engine.get())})
        e->destroy();
}

// No output at start-up: every start first opens it again (a new initialisation of the module) and
// tells the user when it still cannot play; once an output exists, the next start plays.
TEST_F(NativeClickerTest, EveryStartWithTheOutputClosedOpensItAgainAndTellsWhenItStillFails) {
    pa.reset(/*stream_ok=*/0);
    auto visual = std::make_shared<RecordingVisualClicker>();
    app.app.set_visual_clicker(visual);
    auto engine = RytmoClickerPA::create();
    const int id = last_created(pa);
    for (size_t press = 1; press <= 2; ++press) {
        // Clears the record but keeps the output closed, so the second press is checked against
        // the same full list as the first.
        pa.reset(0);
        engine->start(120, {2, 1, 1, 1}, 4);
        EXPECT_FALSE(engine->output_ok()) << press;
        engine->stop();
        // initializeAudio comes before the values and is tried once per start. The remaining calls
        // follow even when it fails, so the module still receives start and stop.
        EXPECT_THAT(calls_of(pa, id), ElementsAre("initializeAudio 0", "setClicks 2,1,1,1", "setBPM 120",
                                                  "setDivision 4", "startMetronome", "stopMetronome"))
            << press;
        // The message arrives through the event loop, hence the wait. The count equals press,
        // which means one message for each failed start.
        ASSERT_TRUE(wait_until([&] { return app.errors.size() == press; })) << press;
    }
    engine->set_bpm(90);  // the engine stays usable

    // The engine is not told of the change; it finds out at the next start, when it initialises
    // again.
    pa.reset(/*stream_ok=*/1, 0.02);  // an output appeared
    engine->start(120, {2, 1, 1, 1}, 4);
    EXPECT_TRUE(engine->output_ok());
    ASSERT_TRUE(wait_until([&] { return visual->size() >= 3; }));  // the click plays
    engine->stop();
    engine->start(120, {2, 1, 1, 1}, 4);  // open now: not initialised again
    engine->stop();
    EXPECT_THAT(calls_of(pa, id), ElementsAre("initializeAudio 0", "setClicks 2,1,1,1", "setBPM 120",
                                              "setDivision 4", "startMetronome", "stopMetronome",
                                              "setClicks 2,1,1,1", "setBPM 120", "setDivision 4",
                                              "startMetronome", "stopMetronome"));
    engine->destroy();
    // Delivers anything still queued, so an unwanted third message would show up in the
    // comparison.
    process_events();
    EXPECT_EQ(app.errors, std::vector<QString>(2, "The click cannot play: the audio output is not available"));
}

TEST_F(NativeClickerTest, FailingNativeCreationPrintsCannotLoadBackendAndConstructionFails) {
    // Makes one creation come back without an engine. The text is printed although debug is off.
    pa.fail_create_fn(1);
    StdoutCapture out;
    EXPECT_THROW(RytmoClickerPA::create(), std::logic_error);
    EXPECT_EQ(out.text(), "cannot load backend the module created no engine\n");
}

TEST_F(NativeClickerTest, MissingSoundFileEndsConstructionWithItsError) {
    // The accent is the second of three files, so the failure strikes after one sample has already
    // been read.
    reader.fail_path = "./res/snd/wood/click_accent.wav";
    try {
        RytmoClickerPA::create();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("click_accent.wav"));
    }
    app.app.audio_preferences = Json::object();  // no sample set: names no folder
    // Cleared so that the next error can only come from the absent sample set, not from the
    // reader.
    reader.fail_path.clear();
    EXPECT_THROW(RytmoClickerPA::create(), std::runtime_error);
}

struct BannerCase {
    std::string module;
    std::string banner;
    // Wraps the static create() of each class in one signature and drops the returned pointer.
    std::function<void()> create;
};

class MissingModuleTest : public ::testing::TestWithParam<BannerCase> {};

TEST_P(MissingModuleTest, PrintsTheBannerAndTheLoaderErrorInEveryMode) {
    TestApp app("linux", /*debug=*/false);
    QTemporaryDir empty;
    // An empty folder guarantees that the lookup fails, whatever modules the build has produced.
    const ScopedModuleFolder folder(empty.path());
    StdoutCapture out;
    EXPECT_THROW(GetParam().create(), BackendLoadError);
    const std::string eq(52, '=');
    const std::string text = out.text();
    const std::string head = eq + "\n" + GetParam().banner + "\n" + eq + "\n";
    // Must be an ASSERT: with a text shorter than head, the substr below would throw instead of
    // reporting the mismatch.
    ASSERT_EQ(text.substr(0, head.size()), head);
    const std::string error = text.substr(head.size());
    EXPECT_THAT(error, HasSubstr("lib" + GetParam().module + ".so"));
    // One newline means the loader's error fills a single line and nothing is printed after it.
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1);
    EXPECT_FALSE(ClickerModules::is_loaded(GetParam().module));
}

// The module name doubles as the test name, so it must be unique and consist of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Backends, MissingModuleTest,
    ::testing::Values(
        BannerCase{"rytmoclicker_pa", "============ no rytmoclicker_pa module ============", [] { RytmoClickerPA::create(); }},
        BannerCase{"rytmoclicker_aaudio", "============ no rytmoclicker_aaudio module ============",
                   [] { RytmoClickerAAUDIO::create(); }},
        BannerCase{"rytmoclicker_apple", "=========== no rytmoclicker_apple module ===========",
                   [] { RytmoClickerIos::create(); }}),
    [](const auto& info) { return info.param.module; });

}  // namespace

namespace {

// A test's folder guard puts back the folder it replaced, also inside another test's guard.
TEST(ModuleFolder, GuardsNestAndPutBackTheFolderTheyReplaced) {
    // Read before any guard exists, so the last check compares with the real starting value and
    // not with an assumed default.
    const QString program_folder = ClickerModules::search_dir();
    QTemporaryDir empty;
    {
        const ScopedModuleFolder outer(RVX_FAKE_CLICKER_DIR);
        {
            const ScopedModuleFolder inner(empty.path());
            EXPECT_EQ(ClickerModules::search_dir(), empty.path());
        }
        EXPECT_EQ(ClickerModules::search_dir(), RVX_FAKE_CLICKER_DIR);
    }
    EXPECT_EQ(ClickerModules::search_dir(), program_folder);
}

}  // namespace
