// Text forms that peers read: the JSON text of request bodies, bytes literals, quoted texts.
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "appcode/utils/text_forms.h"

namespace rvx {
namespace {

TEST(ApiJsonText, WritesWhatTheServerHasAlwaysReceived) {
    const std::vector<std::pair<Json, std::string>> cases = {
        {Json::object(), "{}"},
        {Json::array(), "[]"},
        {Json::parse(R"({"b": [1, 2, {"c": null}], "a": true, "n": -3})"), R"({"b": [1, 2, {"c": null}], "a": true, "n": -3})"},
        {Json("Żółw \"x\"\\\n\t\r\b\f"), R"("\u017b\u00f3\u0142w \"x\"\\\n\t\r\b\f")"},
        {Json("\x01\x7f~"), R"("\u0001\u007f~")"},
        {Json("🎵"), R"("\ud83c\udfb5")"},
        {Json::binary({}), R"("b''")"},
        {Json{{"image", Json::binary({'\'', 0})}}, R"({"image": "b\"'\\x00\""})"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(api_json_text(value), text) << text;
}

// Double quotes enclose the literal only when the bytes hold a single quote and no double quote;
// with both present, the single quote is escaped instead. The last case passes its size because
// the array would otherwise end at the leading zero byte.
TEST(BytesLiteral, TheFormsOfAByteString) {
    const std::vector<std::pair<QByteArray, std::string>> cases = {
        {QByteArray(), "b''"},
        {QByteArray("b''"), R"(b"b''")"},
        {QByteArray("it's \"q\""), R"(b'it\'s "q"')"},
        {QByteArray("say \"hi\""), R"(b'say "hi"')"},
        {QByteArray("a\\b\t\n\r"), R"(b'a\\b\t\n\r')"},
        {QByteArray("\x00\x1f\x7f\x80\xff", 5), R"(b'\x00\x1f\x7f\x80\xff')"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(bytes_literal(bytes), text);
        EXPECT_EQ(parse_bytes_literal(text), bytes) << text;
    }
}

TEST(BytesLiteral, EveryByteStringComesBackUnchanged) {
    std::mt19937 rng(7);
    for (int n = 0; n < 500; ++n) {
        QByteArray bytes;
        // Lengths run from 0 to 39 and bytes over 0 to 255; the fixed seed gives the same sequence
        // on each run, so a failure can be repeated.
        const int size = static_cast<int>(rng() % 40);
        for (int i = 0; i < size; ++i) bytes.append(static_cast<char>(rng() % 256));
        EXPECT_EQ(parse_bytes_literal(bytes_literal(bytes)), bytes);
    }
}

// Even readable spellings are refused when bytes_literal would not write them: b"plain" has no
// inner single quote to call for double quotes, and \xAB has uppercase hex digits.
TEST(BytesLiteral, OtherTextsAreNoLiteral) {
    for (const char* text : {"", "b", "b'", "''", "x''", "b'abc", "b'a'b'", R"(b'\q')", R"(b'\x4')", R"(b'\x4G')",
                             R"(b'\xAB')", R"(b"plain")", "b'\xc3\xa9'", "b'tab\there'", "data:image/png;base64,AAAA"})
        EXPECT_FALSE(parse_bytes_literal(text)) << text;
}

// Exactly what Python's int() takes (each case checked against Python 3.11).
TEST(PythonIntText, TakesWhatPythonsIntTakes) {
    // An underscore must stand between two digits, and a sign directly before the first one. The
    // smallest value comes from numeric_limits because its digits without the minus exceed long
    // long. \x1c has a literal of its own since the hex escape would swallow the digits after it,
    // and the text ending in a zero byte passes its length to keep that byte.
    const std::pair<std::string_view, std::optional<long long>> cases[] = {
        {"62", 62},
        {" 1_0 ", 10},
        {"1_2_3", 123},
        {"0_0", 0},
        {"00012", 12},
        {"+1", 1},
        {"-0", 0},
        {"\t-7\r\n", -7},
        {"12\n", 12},
        {"\v\f5", 5},
        {"\u00a012\u3000", 12},  // whitespace beyond ASCII
        {"\u008512\u2029", 12},
        {"\u0663\u0661", 31},    // Arabic-Indic digits
        {"1\u0663", 13},
        {"\uff11\uff12", 12},    // fullwidth digits
        {"9223372036854775807", 9223372036854775807LL},
        {"-9223372036854775808", std::numeric_limits<long long>::min()},
        {"_1", std::nullopt},
        {"1_", std::nullopt},
        {"1__0", std::nullopt},
        {"6_2__  ", std::nullopt},
        {"+_1", std::nullopt},
        {"_", std::nullopt},
        {"- 1", std::nullopt},
        {"+-1", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"+", std::nullopt},
        {"\x1c" "12\x1f", std::nullopt},  // Python's isspace, but not int()'s
        {"1\u00a02", std::nullopt},
        {"\ufeff1", std::nullopt},
        {"1\u200b", std::nullopt},
        {std::string_view("12\0", 3), std::nullopt},
        {"\uff0b1", std::nullopt},        // a fullwidth sign
        {"12abc", std::nullopt},
        {"120.5", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"9223372036854775808", std::nullopt},  // past 64 bits
        {"-9223372036854775809", std::nullopt},
        {"\xff" "12", std::nullopt},         // no UTF-8
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(python_int_text(text), value) << quoted_text(text);
}

TEST(QuotedText, QuotesAndEscapes) {
    EXPECT_EQ(quoted_text("anna"), "'anna'");
    EXPECT_EQ(quoted_text("O'Neil"), "\"O'Neil\"");
    EXPECT_EQ(quoted_text("a'b\"c"), "'a\\'b\"c'");
    EXPECT_EQ(quoted_text("tab\tend\x01"), "'tab\\tend\\x01'");
    // Letters beyond ASCII stay as they are, while the no-break space is escaped and so can be
    // told from a plain one.
    EXPECT_EQ(quoted_text("Łukasz\u00a0"), "'Łukasz\\xa0'");
    EXPECT_EQ(quoted_pairs({{"Content-type", "application/json"}, {"token", "***"}}),
              "{'Content-type': 'application/json', 'token': '***'}");
    EXPECT_EQ(quoted_pairs({}), "{}");
}

}  // namespace
}  // namespace rvx
