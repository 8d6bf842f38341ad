/*
 * Checks how raw MIDI bytes are decoded into a message record. The first byte carries the kind in
 * its upper four bits and the channel in its lower four; note-on, note-off and control change with
 * at least one data byte give a record, and other input gives an empty result and one output line.
 * The decoder takes no app as an argument but follows the app's debug flag, so each test first
 * creates a MainApp and then starts capturing. Tables cover chosen messages, and two loops cover
 * every status byte and random input.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "appcode/utils/footswitch/midi_message.h"
#include "appcode/utils/main_app.h"
#include "support/test_support.h"

using namespace rvx;
using Bytes = std::vector<std::uint8_t>;

namespace {

struct Handled {
    Bytes bytes;
    RytmoMidiMessage expected;
};

class DecodesHandledKinds : public ::testing::TestWithParam<Handled> {};

TEST_P(DecodesHandledKinds, GivesTheRecordAndWritesNothingOutsideDebug) {
    MainApp app;
    test::StdoutCapture out;
    const auto message = process_midi_bytes_to_message(GetParam().bytes);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(*message, GetParam().expected);
    EXPECT_EQ(out.text(), "");
}

// For 0xB3 the upper half 0xB means control change and the lower half is channel 3. A missing
// value byte is read as 0, and bytes after the third are ignored.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodesHandledKinds,
    ::testing::Values(Handled{{0x90, 0x3C, 0x64}, {0, "note_on", 60, 100}},
                      Handled{{0x9F, 0x3C, 0x00}, {15, "note_on", 60, 0}},  // velocity 0 stays a note-on
                      Handled{{0x80, 0x3C, 0x40}, {0, "note_off", 60, 64}},
                      Handled{{0xB3, 0x40, 0x7F}, {3, "control_change", 64, 127}},
                      Handled{{0xB0, 0x40}, {0, "control_change", 64, 0}},
                      Handled{{0x90, 0x3C, 0x64, 0x01}, {0, "note_on", 60, 100}},
                      // Out-of-range data bytes are recorded as they came.
                      Handled{{0x85, 0xFF, 0x80}, {5, "note_off", 255, 128}}));

struct Unhandled {
    Bytes bytes;
    // The list as it is printed: lower-case hex without padding, so 0x05 appears as '0x5'.
    std::string line;
};

class ReportsOtherMessages : public ::testing::TestWithParam<Unhandled> {};

TEST_P(ReportsOtherMessages, WritesTheLineInEveryModeAndGivesNothing) {
    MainApp app;  // debug off: the line is written anyway
    test::StdoutCapture out;
    EXPECT_FALSE(process_midi_bytes_to_message(GetParam().bytes).has_value());
    EXPECT_EQ(out.text(), "Unhandled MIDI Message: " + GetParam().line + "\n");
}

// 0x09 has the 9 in its lower half, so it is not a note-on: the kind is taken from the upper half
// alone.
INSTANTIATE_TEST_SUITE_P(Table, ReportsOtherMessages,
                         ::testing::Values(Unhandled{{0xC0, 0x05}, "['0xc0', '0x5']"},
                                           Unhandled{{0xE0, 0x00, 0x40}, "['0xe0', '0x0', '0x40']"},
                                           Unhandled{{0xA0, 0x3C, 0x10}, "['0xa0', '0x3c', '0x10']"},
                                           Unhandled{{0xFA}, "['0xfa']"},
                                           Unhandled{{0xFC}, "['0xfc']"},
                                           Unhandled{{0xF8}, "['0xf8']"},
                                           Unhandled{{0x90}, "['0x90']"},  // a note-on without its note
                                           Unhandled{{}, "[]"},
                                           Unhandled{{0x09, 0x3C, 0x64}, "['0x9', '0x3c', '0x64']"}));

TEST(DecodeDebugLines, DebugModeShowsBytesAndTheRecord) {
    MainApp app;
    app.debug = true;
    test::StdoutCapture out;
    process_midi_bytes_to_message({0x90, 0x3C, 0x64});
    const std::string text = out.text();
    // Searched for rather than compared, so other debug text around the two parts does not matter.
    EXPECT_NE(text.find("['0x90', '0x3c', '0x64']"), std::string::npos) << text;
    EXPECT_NE(text.find("message RytmoMidiMessage(channel=0, type='note_on', note=60, value=100)"), std::string::npos)
        << text;
}

// Every status byte with 0 to 3 data bytes: exactly the three kinds decode, each to its fields.
TEST(DecodeAllStatusBytes, OnlyNoteAndControllerKindsDecode) {
    MainApp app;
    test::StdoutCapture out;  // keeps the many "Unhandled" lines off the test log
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and the loop would not
    // end.
    for (int status = 0; status <= 0xFF; ++status) {
        for (int extra = 0; extra <= 3; ++extra) {
            Bytes bytes{static_cast<std::uint8_t>(status)};
            // The data bytes are 0x11, 0x22 and 0x33, all different, so a note and a value that
            // changed places would be noticed.
            for (int i = 0; i < extra; ++i) bytes.push_back(static_cast<std::uint8_t>(0x11 * (i + 1)));
            const auto message = process_midi_bytes_to_message(bytes);
            const int kind = status & 0xF0;
            // One data byte is enough, since the value may be missing; a status byte alone is
            // reported as unhandled.
            const bool handled = extra >= 1 && (kind == 0x80 || kind == 0x90 || kind == 0xB0);
            ASSERT_EQ(message.has_value(), handled) << "status " << status << " + " << extra;
            if (!handled) continue;
            EXPECT_EQ(message->channel, status & 0x0F);
            EXPECT_EQ(message->note, 0x11);
            EXPECT_EQ(message->value, extra >= 2 ? 0x22 : 0);
        }
    }
}

TEST(DecodeFuzz, RandomMessagesNeverFailAndUnhandledOnesAreReported) {
    MainApp app;
    // The fixed seed repeats the same messages in every run of a build, so a failure can be
    // reproduced.
    std::mt19937 rng(20240611);
    // Both ends are included, so empty messages occur as well.
    std::uniform_int_distribution<int> byte(0, 255), length(0, 8);
    int unhandled = 0;
    test::StdoutCapture out;
    for (int round = 0; round < 20000; ++round) {
        Bytes bytes(length(rng));
        for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(rng));
        const auto message = process_midi_bytes_to_message(bytes);
        if (!message) {
            ++unhandled;
            continue;
        }
        // Has to come before the reads below: a decoded message needs a status byte and a note
        // byte.
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(message->channel, bytes[0] & 0x0F);
        EXPECT_EQ(message->note, bytes[1]);
    }
    const std::string text = out.text();
    int lines = 0;
    // Stepping one character past each find keeps the search from finding the same line again.
    for (std::size_t pos = 0; (pos = text.find("Unhandled MIDI Message: [", pos)) != std::string::npos; ++pos) ++lines;
    EXPECT_EQ(lines, unhandled);
}

}  // namespace
