/*
 * Follows a footswitch message from its arrival to the handlers of the tab on show. A MIDI message
 * is first turned into a function and a state through the stored mapping, while a serial line
 * names both itself; the handler is then looked up in the current tab and run on the main thread.
 * The tests therefore set the mapping and the tab first, post messages, let the event queue run,
 * and then compare the recorded calls or the written lines. Errors on the way end as one output
 * line and do not stop later messages.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "appcode/utils/footswitch/base.h"
#include "footswitch_fixture.h"

using namespace rvx;
using namespace rvx::test;

namespace {

struct MappingCase {
    const char* mapping;  // JSON, or nullptr for no midi_mapping key
    RytmoMidiMessage message;
    // Two levels of empty: no value at all means there is no command, while a command whose
    // function is empty means the message was understood but no function has its code.
    std::optional<FootswitchCommand> expected;
};

class ParseMidi : public FootswitchTest, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(ParseMidi, GivesTheMappedFunctionAndState) {
    // With nullptr nothing is stored, so the key stays absent, which is a different case from a
    // stored JSON null.
    if (GetParam().mapping) set_mapping(GetParam().mapping);
    EXPECT_EQ(FootswitchBase::parse_midi_to_command(GetParam().message), GetParam().expected);
}

const auto none = std::optional<std::string>();
// A note's code is its number and a controller's is 128 plus its number, so controller 64 matches
// 192. The channel plays no part in the match. A note-on with velocity 0 counts as a stop, and
// mapping values that are strings or fractions match nothing, even "60" against note 60.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseMidi,
    ::testing::Values(
        MappingCase{R"({"f_play": 60})", {0, "note_on", 60, 100}, FootswitchCommand{"f_play", "start"}},
        MappingCase{R"({"f_play": 60})", {9, "note_on", 60, 1}, FootswitchCommand{"f_play", "start"}},
        MappingCase{R"({"f_play": 60})", {0, "note_on", 60, 0}, FootswitchCommand{"f_play", "stop"}},
        MappingCase{R"({"f_play": 60})", {15, "note_off", 60, 64}, FootswitchCommand{"f_play", "stop"}},
        // A control change above 0 is a tap, whatever the value; at 0 (a release) it is nothing.
        MappingCase{R"({"f_plus": 192})", {0, "control_change", 64, 127}, FootswitchCommand{"f_plus", "tap"}},
        MappingCase{R"({"f_plus": 192})", {15, "control_change", 64, 1}, FootswitchCommand{"f_plus", "tap"}},
        MappingCase{R"({"f_plus": 192})", {4, "control_change", 64, 0}, std::nullopt},
        // Controller 0 (code 128) and note 127 never match each other.
        MappingCase{R"({"f_plus": 128})", {0, "note_on", 127, 100}, FootswitchCommand{none, "start"}},
        MappingCase{R"({"f_play": 127})", {0, "control_change", 0, 100}, FootswitchCommand{none, "tap"}},
        MappingCase{R"({"f_play": 127})", {0, "note_on", 127, 100}, FootswitchCommand{"f_play", "start"}},
        // Ties: the later key wins, so the stored order decides.
        MappingCase{R"({"f_minus": 60, "f_plus": 60})", {0, "note_on", 60, 9}, FootswitchCommand{"f_plus", "start"}},
        MappingCase{R"({"f_plus": 60, "f_minus": 60})", {0, "note_on", 60, 9}, FootswitchCommand{"f_minus", "start"}},
        MappingCase{R"({"f_play": null, "f_minus": 62})", {0, "note_on", 60, 9}, FootswitchCommand{none, "start"}},
        MappingCase{R"({"f_play": null, "f_minus": 62})", {0, "note_on", 62, 9}, FootswitchCommand{"f_minus", "start"}},
        MappingCase{R"({"f_play": "60", "f_minus": 60.5})", {0, "note_on", 60, 9}, FootswitchCommand{none, "start"}},
        MappingCase{R"({})", {0, "note_on", 60, 9}, std::nullopt},
        MappingCase{R"(null)", {0, "note_on", 60, 9}, std::nullopt},
        MappingCase{nullptr, {0, "note_on", 60, 9}, std::nullopt}));

// Messages from their sources, in order, and the tab's handlers they run.
struct DispatchCase {
    // Becomes part of the test's name, so it must be unique in the table and hold just letters,
    // digits and underscores.
    const char* name;
    const char* mapping;  // JSON, or nullptr for no midi_mapping key
    std::vector<std::pair<FootswitchMessage, std::string>> messages;  // message, source
    std::vector<std::string> calls;
};
// GoogleTest finds this overload by argument type and prints the name instead of the raw contents
// of the case.
void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }

class Dispatch : public FootswitchTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(Dispatch, RunsTheMappedHandlersInOrder) {
    if (GetParam().mapping) set_mapping(GetParam().mapping);
    FakeTab tab;
    app.set_current_tab(&tab);
    for (const auto& [message, source] : GetParam().messages) FootswitchBase::parse_commands(message, source);
    // Handlers run from the main thread's event queue, so the calls can be compared only after it
    // has been emptied.
    process_events();
    EXPECT_EQ(tab.calls, GetParam().calls);
}

// A serial line runs the named handler only when it is a three-word command.
DispatchCase serial(const char* name, const char* line, std::vector<std::string> calls) {
    // No mapping is stored, since the line carries the function name itself. The explicit
    // std::string makes the message hold text rather than a MIDI record.
    return {name, nullptr, {{std::string(line), "serial"}}, std::move(calls)};
}

// Words are split at any run of blanks, tabs or line ends, and a tap becomes a start followed by a
// stop. The source and the kind of message must agree: text sent as "midi" or a MIDI record sent
// as "serial" is dropped without a call.
INSTANTIATE_TEST_SUITE_P(
    Table, Dispatch,
    ::testing::Values(serial("SerialStart", "command f_play start", {"f_play:start"}),
                      serial("SerialBlanks", "  command\tf_minus   stop\n", {"f_minus:stop"}),
                      serial("SerialTap", "command f_plus tap", {"f_plus:start", "f_plus:stop"}),
                      serial("SerialOtherWord", "order f_play start", {}),
                      serial("SerialTwoWords", "command f_play", {}),
                      serial("SerialFourWords", "command f_play start now", {}),
                      serial("SerialEmpty", "", {}),
                      DispatchCase{"UnknownSourceOrMismatchedMessageDoesNothing",
                                   R"({"f_play": 60})",
                                   {{RytmoMidiMessage{0, "note_on", 60, 100}, "usb"},
                                    {std::string("command f_play start"), "midi"},
                                    {RytmoMidiMessage{0, "note_on", 60, 100}, "serial"}},
                                   {}},
                      // Each press of a controller pedal is one start and stop, never a start
                      // left open: momentary (127 then 0), trigger (127 only), latching (127,
                      // then 0 on the next press).
                      DispatchCase{"MomentaryControllerPedalTapsOncePerPress",
                                   R"({"f_plus": 192})",
                                   {{RytmoMidiMessage{0, "control_change", 64, 127}, "midi"},
                                    {RytmoMidiMessage{0, "control_change", 64, 0}, "midi"}},
                                   {"f_plus:start", "f_plus:stop"}},
                      DispatchCase{"TriggerControllerPedalTapsOncePerPress",
                                   R"({"f_plus": 192})",
                                   {{RytmoMidiMessage{0, "control_change", 64, 127}, "midi"},
                                    {RytmoMidiMessage{0, "control_change", 64, 127}, "midi"}},
                                   {"f_plus:start", "f_plus:stop", "f_plus:start", "f_plus:stop"}},
                      DispatchCase{"LatchingControllerPedalTapsOnItsPressAt127Only",
                                   R"({"f_plus": 192})",
                                   {{RytmoMidiMessage{0, "control_change", 64, 127}, "midi"},
                                    {RytmoMidiMessage{0, "control_change", 64, 0}, "midi"},
                                    {RytmoMidiMessage{0, "control_change", 64, 127}, "midi"}},
                                   {"f_plus:start", "f_plus:stop", "f_plus:start", "f_plus:stop"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Messages posted from another thread run on the main thread, one at a time, in arrival order.
TEST_F(FootswitchTest, PostsFromAnotherThreadRunInArrivalOrderOnTheMainThread) {
    // 190 is 128 + 62, so f_plus answers to controller 62 below; the other three are plain notes.
    set_mapping(R"({"f_play": 60, "f_minus": 61, "f_plus": 190, "f_tap_tempo": 63})");
    FakeTab tab;
    app.set_current_tab(&tab);
    std::vector<std::string> expected;
    // The thread touches neither the tab nor the expected list, so the main thread can build that
    // list while messages are still being posted.
    std::thread midi([&] {
        for (int i = 0; i < 100; ++i) {
            // The channel runs through 0 to 15 to show that it does not change which function is
            // found.
            FootswitchBase::parse_commands(RytmoMidiMessage{i % 16, "note_on", 60 + i % 2, 100}, "midi");
            FootswitchBase::parse_commands(RytmoMidiMessage{0, "note_off", 63, 0}, "midi");
            FootswitchBase::parse_commands(RytmoMidiMessage{0, "control_change", 62, i % 3 ? 127 : 0}, "midi");
        }
    });
    // Round 0 gives f_play:start and f_tap_tempo:stop, as its control change is 0; round 1 gives
    // f_minus:start, f_tap_tempo:stop, f_plus:start and f_plus:stop. Of the 100 rounds 34 are
    // divisible by 3, so 200 + 66 * 2 = 332 calls are expected.
    for (int i = 0; i < 100; ++i) {
        expected.push_back(i % 2 ? "f_minus:start" : "f_play:start");
        expected.push_back("f_tap_tempo:stop");
        if (i % 3 == 0) continue;  // a control change at 0 does nothing
        expected.push_back("f_plus:start");
        expected.push_back("f_plus:stop");
    }
    midi.join();
    // Waiting for at least the expected number keeps a surplus call from ending in a timeout; the
    // comparison below then shows it.
    ASSERT_TRUE(wait_until([&] { return tab.calls.size() >= expected.size(); }));
    EXPECT_EQ(tab.calls, expected);
    EXPECT_TRUE(tab.on_main_thread);
}

struct FailureCase {
    const char* name;  // the tab on show: none, settings or concert
    const char* serial;
    // The text after the fixed "unexpected error handled: " prefix, without the line end.
    std::string line;
};

class DispatchFailures : public FootswitchTest, public ::testing::WithParamInterface<FailureCase> {
protected:
    // It has no f_tap_tempo, which is what makes that command fail on a tab that does have a
    // mapping.
    FakeTab concert_tab{{"f_play", "f_minus", "f_plus"}};
    PlainTab settings_tab;
};

TEST_P(DispatchFailures, WriteTheUnexpectedErrorLineInEveryMode) {
    // Stays null for "none", so the command meets an app without a current tab.
    QWidget* tab = nullptr;
    const std::string name = GetParam().name;
    if (name == "concert") tab = &concert_tab;
    if (name == "settings") tab = &settings_tab;
    app.set_current_tab(tab);
    StdoutCapture out;
    FootswitchBase::parse_commands(std::string(GetParam().serial), "serial");
    process_events();
    EXPECT_EQ(out.text(), "unexpected error handled: " + GetParam().line + "\n");
    // Holds for the concert cases as well: a lookup that fails at the function or at the state
    // runs no other handler instead.
    EXPECT_TRUE(concert_tab.calls.empty());
}

// Two cases are called "concert", and test names must be unique, so the index is added: concert2
// and concert3.
INSTANTIATE_TEST_SUITE_P(
    Table, DispatchFailures,
    ::testing::Values(FailureCase{"none", "command f_play start", "no current tab"},
                      FailureCase{"settings", "command f_play start", "current tab has no command_mapping"},
                      FailureCase{"concert", "command f_tap_tempo start", "no function 'f_tap_tempo' in command_mapping"},
                      FailureCase{"concert", "command f_play hold", "no handler 'hold' for function 'f_play'"}),
    [](const auto& info) { return std::string(info.param.name) + std::to_string(info.index); });

TEST_F(FootswitchTest, FailingStartHandlerOfATapSkipsItsStopAndLaterMessagesStillWork) {
    FakeTab tab;
    // The replaced handler records nothing, so neither half of the f_plus tap may appear in the
    // calls: the start throws and the stop must be skipped.
    tab.mapping["f_plus"]["start"] = [] { throw std::runtime_error("tempo out of range"); };
    app.set_current_tab(&tab);
    StdoutCapture out;
    FootswitchBase::parse_commands(std::string("command f_plus tap"), "serial");
    // Posted before the events run, so it is already waiting behind the tap when the tap fails.
    FootswitchBase::parse_commands(std::string("command f_play start"), "serial");
    process_events();
    EXPECT_EQ(out.text(), "unexpected error handled: tempo out of range\n");
    EXPECT_EQ(tab.calls, (std::vector<std::string>{"f_play:start"}));
}

TEST_F(FootswitchTest, DebugLinesForNoMappingAndUnmappedCodes) {
    app.debug = true;
    FakeTab tab;
    app.set_current_tab(&tab);
    struct Case {
        const char* mapping;  // nullptr: none stored
        RytmoMidiMessage message;
        std::string line;
    };
    // The order matters: the first case needs an app with no mapping stored, and a mapping set by
    // a later case stays.
    const Case cases[] = {
        {nullptr, {0, "note_on", 60, 100}, "no midi mapping set\n"},
        {R"({"f_play": null, "f_minus": 62})", {0, "note_off", 60, 0},
         "cannot parse footswitch command - source: midi, action: None, state: stop\n"},
    };
    for (const Case& c : cases) {
        if (c.mapping) set_mapping(c.mapping);
        // Created anew in each round, so a line from one case cannot count for the next.
        StdoutCapture out;
        FootswitchBase::parse_commands(c.message, "midi");
        process_events();
        EXPECT_EQ(out.text(), c.line);
    }
    EXPECT_TRUE(tab.calls.empty());
}

}  // namespace
