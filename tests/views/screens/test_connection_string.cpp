// The footswitch screen's connection string: the texts it gives and that distinct records never
// share one.
#include <gtest/gtest.h>

#include <set>

#include "appcode/views/screens/connection_string.h"

using namespace rvx;

namespace {

Json record(const char* label, const char* connection, const char* address) {
    return DeviceRecord{label, address, connection}.to_json();
}

TEST(ConnectionString, ThreeFieldsJoinedAndNoneForWhatIsMissing) {
    EXPECT_EQ(connection_string(record("Pedal", "MIDI", "Pedal:Pedal MIDI 1 20:0")),
              "Pedal ||| MIDI ||| Pedal:Pedal MIDI 1 20:0");
    EXPECT_EQ(connection_string(Json::object()), "None ||| None ||| None");
    EXPECT_EQ(connection_string(Json::parse(R"({"label": null, "connection": "MIDI", "midi_mapping": {}})")),
              "None ||| MIDI ||| None");
    // The stored settings give the same text as the device's row.
    EXPECT_EQ(connection_string(Json::parse(R"({"label": "Pedal", "connection": "MIDI", "address": "a",
                                               "midi_mapping": {"f_play": 60}})")),
              connection_string(DeviceRecord{"Pedal", "a", "MIDI"}));
    EXPECT_NE(connection_string(record("Pedal", "MIDI", "a")), NO_DEVICE_KEY);
}

// Rows are told apart by this text: records that differ never share it, whatever their names hold.
TEST(ConnectionString, DistinctRecordsGiveDistinctTextsHostileNamesIncluded) {
    const std::vector<Json> records = {
        record("a ||| MIDI ||| b", "MIDI", "c"),
        record("a", "MIDI", "b ||| MIDI ||| c"),
        record("a ||| b", "MIDI", "c"),
        record("a", "MIDI ||| b", "c"),
        record("None", "MIDI", "x"),
        Json::parse(R"({"label": null, "connection": "MIDI", "address": "x"})"),
        record("\\None", "MIDI", "x"),
        record("x\\", "MIDI", "|y"),
        record("x\\|", "MIDI", "y"),
        record("x", "MIDI", "\\|y"),
        record(" Pedal ", "MIDI", " Pedal:0 "),
        record("Pedal", "MIDI", "Pedal:0"),
        record("", "MIDI", ""),
        record("|||", "MIDI", "|||"),
        record("Płyta żółw", "MIDI", "Płyta żółw:1"),
    };
    std::set<QString> texts;
    for (const Json& r : records) texts.insert(connection_string(r));
    EXPECT_EQ(texts.size(), records.size());
    EXPECT_EQ(texts.count(NO_DEVICE_KEY), 0u);
    // Blanks stay as they are; only backslashes, bars and the text "None" are escaped.
    EXPECT_EQ(connection_string(record(" Pedal ", "MIDI", " Pedal:0 ")), " Pedal  ||| MIDI |||  Pedal:0 ");
    EXPECT_EQ(connection_string(record("a|b\\", "MIDI", "None")), "a\\|b\\\\ ||| MIDI ||| \\None");
}

}  // namespace
