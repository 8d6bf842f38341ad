// Text forms that peers read: the JSON text of request bodies, bytes literals, quoted texts.
#include <gtest/gtest.h>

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
        const int size = static_cast<int>(rng() % 40);
        for (int i = 0; i < size; ++i) bytes.append(static_cast<char>(rng() % 256));
        EXPECT_EQ(parse_bytes_literal(bytes_literal(bytes)), bytes);
    }
}

TEST(BytesLiteral, OtherTextsAreNoLiteral) {
    for (const char* text : {"", "b", "b'", "''", "x''", "b'abc", "b'a'b'", R"(b'\q')", R"(b'\x4')", R"(b'\x4G')",
                             R"(b'\xAB')", R"(b"plain")", "b'\xc3\xa9'", "b'tab\there'", "data:image/png;base64,AAAA"})
        EXPECT_FALSE(parse_bytes_literal(text)) << text;
}

TEST(QuotedText, QuotesAndEscapes) {
    EXPECT_EQ(quoted_text("anna"), "'anna'");
    EXPECT_EQ(quoted_text("O'Neil"), "\"O'Neil\"");
    EXPECT_EQ(quoted_text("a'b\"c"), "'a\\'b\"c'");
    EXPECT_EQ(quoted_text("tab\tend\x01"), "'tab\\tend\\x01'");
    EXPECT_EQ(quoted_text("Łukasz\u00a0"), "'Łukasz\\xa0'");
    EXPECT_EQ(quoted_pairs({{"Content-type", "application/json"}, {"token", "***"}}),
              "{'Content-type': 'application/json', 'token': '***'}");
    EXPECT_EQ(quoted_pairs({}), "{}");
}

}  // namespace
}  // namespace rvx
