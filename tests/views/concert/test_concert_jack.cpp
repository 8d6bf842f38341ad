// A stored playlist of three songs stepped by footswitch notes on a JACK virtual MIDI port plays
// each song at its tempo, division and pattern: the real click library plays through PortAudio's
// JACK back end on a private dummy server, and a listening client measures the click onsets in
// what was played, on the server's own frame clock.
#include <gtest/gtest.h>

#include <rtmidi/RtMidi.h>

#include <QTest>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "appcode/utils/clickers/native.h"
#include "appcode/utils/footswitch/rtmidi.h"
#include "concert_fixture.h"
#include "support/jack_listener.h"
#include "support/jack_server.h"
#include "utils/clickers/clicker_test_support.h"
#include "utils/clickers/real_pa_support.h"

using namespace rvx;
using namespace rvx::test;

namespace {

constexpr double kFramesPerBeatUnit = 48000.0 * 60 * 4;  // a click lasts this / (tempo x division) frames

struct Played {
    int tempo, division;
    std::vector<int> pattern;
    double click_frames() const { return kFramesPerBeatUnit / (tempo * division); }
};

// The strengths of the beats between the onsets (a silent beat leaves a gap of whole clicks), or a
// text naming the first onset off the song's grid.
std::string beats_of(const std::vector<JackListener::Onset>& onsets, double click, std::vector<int>& beats) {
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        if (i > 0) {
            const double gap = static_cast<double>(onsets[i].frame - onsets[i - 1].frame);
            const long clicks = std::lround(gap / click);
            if (clicks < 1 || std::abs(gap - clicks * click) > 1.0) {
                std::ostringstream why;
                why << "onset " << i << " comes " << gap << " frames after the previous one, the grid is " << click;
                return why.str();
            }
            for (long silent = 1; silent < clicks; ++silent) beats.push_back(0);
        }
        beats.push_back(static_cast<int>(std::lround(onsets[i].value)));
    }
    return {};
}

// beats is the pattern repeated, from some beat of it on.
bool follows_pattern(const std::vector<int>& beats, const std::vector<int>& pattern) {
    for (std::size_t start = 0; start < pattern.size(); ++start) {
        bool all = true;
        for (std::size_t i = 0; i < beats.size() && all; ++i) all = beats[i] == pattern[(start + i) % pattern.size()];
        if (all) return true;
    }
    return false;
}

std::string list(const std::vector<int>& v) {
    std::string s;
    for (int x : v) s += std::to_string(x) + " ";
    return s;
}

class ConcertJackTest : public ConcertTest {
protected:
    static void SetUpTestSuite() {
        server = new JackServer({.synchronous = true});
        if (server->start()) {
            server->export_default_server();
            // PortAudio finds no ALSA device here and takes its JACK back end, which plays in the
            // server's own cycle; libjack must not start a server of its own.
            setenv("JACK_NO_START_SERVER", "1", 1);
        }
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    static JackServer* server;
};
JackServer* ConcertJackTest::server = nullptr;

TEST_F(ConcertJackTest, PedalStepsThroughThreeSongsEachPlayedAtItsSettings) {
    RVX_REQUIRE_REAL_PA();
    if (!server->running()) GTEST_SKIP() << "private jackd could not start: " << server->error();
    JackListener listener(server->name());
    ASSERT_TRUE(listener.start()) << listener.error();
    ASSERT_EQ(listener.sample_rate(), 48000u);

    const Played songs[] = {{150, 4, {3, 1, 2}}, {200, 8, {2, 0, 1, 1}}, {90, 12, {3, 2}}};
    std::vector<qint64> ids;
    for (const Played& p : songs) {
        const auto one = add_songs({{.name = "Song at " + std::to_string(p.tempo), .tempo_normal = p.tempo,
                                     .tempo_concert = p.tempo + 20, .clicks = p.pattern, .division = p.division}});
        ids.push_back(one.front());
    }
    tab->load_playlist(add_playlist("Set", ids));

    RecordingSampleReader samples;  // a click is 64 samples of its strength (1, 2 or 3)
    app->audio_preferences = Json{{"sample_name", "default"}};
    auto engine = RytmoClickerPA::create();
    app->AudioClickerClass = engine;
    tab->init();
    std::vector<std::string> players;
    for (const std::string& port : listener.audio_sources())
        if (port.rfind("system:", 0) != 0) players.push_back(port);
    if (players.empty()) {
        app->AudioClickerClass.reset();
        engine->destroy();
        GTEST_SKIP() << "PortAudio's default output is not this JACK server (an ALSA device comes first here)";
    }
    for (const std::string& port : players) ASSERT_TRUE(listener.listen_to_audio(port)) << port;

    app->footswitch_settings = Json::parse(R"({"label": "rvx-pedal", "connection": "MIDI",
        "address": "rvx-pedal:pedal", "midi_mapping": {"f_play": 60, "f_minus": 61, "f_plus": 62}})");
    app->set_current_tab(tab.get());
    RtMidiOut pedal(RtMidi::UNIX_JACK, "rvx-pedal");
    pedal.openVirtualPort("pedal");
    ASSERT_TRUE(listener.listen_to_midi("rvx-pedal:pedal"));
    auto driver = std::make_shared<rtmidi::FootswitchMidiUSB>([] { return make_rtmidi_input_for("jack"); });
    driver->start();
    clock.advance(0.2);  // the driver's wait before it connects
    ASSERT_TRUE(wait_until([&] { return driver->connected; }, 5000));
    auto press = [&](unsigned char note) {
        std::vector<unsigned char> on{0x90, note, 100}, off{0x80, note, 0};
        pedal.sendMessage(&on);
        pedal.sendMessage(&off);
    };

    // Play, then two steps on; each song sounds for nine clicks of its grid.
    const unsigned char notes[] = {60, 62, 62, 60};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t before = listener.onset_count();
        press(notes[i]);
        ASSERT_TRUE(wait_until([&] { return listener.onset_count() >= before + 10; }, 20000)) << "song " << i;
        EXPECT_EQ(tab->current_song_index(), static_cast<int>(i));
        EXPECT_TRUE(tab->play());
    }
    press(notes[3]);
    ASSERT_TRUE(wait_until([&] { return !tab->play(); }, 5000));
    ASSERT_TRUE(wait_until([&] { return listener.note_count() >= 4; }, 5000));
    driver->disconnect();
    app->AudioClickerClass.reset();
    engine->destroy();

    const std::vector<JackListener::Note> pressed = listener.notes();
    const std::vector<JackListener::Onset> onsets = listener.onsets();
    ASSERT_EQ(pressed.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) {
        // The song's clicks: from the first onset after its pedal (which may still be the click
        // sounding when the pedal came, cut short or stretched) to the next pedal.
        std::vector<JackListener::Onset> own;
        for (const JackListener::Onset& o : onsets)
            if (o.frame > pressed[i].frame && o.frame < pressed[i + 1].frame) own.push_back(o);
        ASSERT_GE(own.size(), 9u) << "song " << i;
        if (i > 0) {
            // The click kept running across the change: its next onset came within the old click.
            EXPECT_LT(own.front().frame - pressed[i].frame, songs[i - 1].click_frames() + 48000 / 10) << "song " << i;
        }
        own.erase(own.begin());
        std::vector<int> beats;
        EXPECT_EQ(beats_of(own, songs[i].click_frames(), beats), "") << "song " << i;
        EXPECT_TRUE(follows_pattern(beats, songs[i].pattern))
            << "song " << i << " played " << list(beats) << "for the pattern " << list(songs[i].pattern);
    }
    // Nothing sounds after the stop.
    const std::size_t after_stop = listener.onset_count();
    QTest::qWait(300);
    EXPECT_EQ(listener.onset_count(), after_stop);
}

}  // namespace
