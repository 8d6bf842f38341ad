// The one parse of JSON text from outside the program, and its depth limit.
#include <gtest/gtest.h>

#include <limits>

#include "appcode/utils/json.h"
#include "support/test_support.h"

namespace rvx::test {
namespace {

std::string nested_objects(std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += "{\"a\": ";
    text += "1";
    for (std::size_t i = 0; i < depth; ++i) text += "}";
    return text;
}

struct ParseCase {
    const char* label;
    std::string text;
    bool parses;
};

TEST(ParseJsonLimited, RefusesWhatIsNoJsonOrNestsTooDeep) {
    const std::size_t limit = JSON_DEPTH_LIMIT;
    const ParseCase cases[] = {
        {"scalar", " 7 ", true},
        {"arrays_at_the_limit", nested_arrays(limit, "1"), true},
        {"arrays_past_the_limit", nested_arrays(limit + 1, "1"), false},
        {"objects_at_the_limit", nested_objects(limit), true},
        {"objects_past_the_limit", nested_objects(limit + 1), false},
        {"mixed_past_the_limit", "{\"a\": " + nested_arrays(limit, "{}") + "}", false},
        {"siblings_do_not_add_up", "[" + nested_arrays(limit - 1) + ", " + nested_arrays(limit - 1) + "]", true},
        {"brackets_in_a_text_do_not_count", "[\"" + nested_arrays(limit + 5) + "\"]", true},
        {"a_hundred_thousand_deep", nested_arrays(100000), false},
        {"a_hundred_thousand_unclosed", std::string(100000, '['), false},
        {"broken", "{\"a\": ", false},
        {"empty", "", false},
        {"trailing_text", "[1] x", false},
        {"trailing_comma", "[1,]", false},
    };
    for (const ParseCase& c : cases) {
        const std::optional<Json> parsed = parse_json_limited(c.text);
        EXPECT_EQ(parsed.has_value(), c.parses) << c.label;
    }
}

TEST(ParseJsonLimited, GivesWhatTheParserGives) {
    const std::string text = R"({"b": [1, 2.5, "x\u0142", null, true], "a": {"n": -3, "u": 18446744073709551615}})";
    const std::optional<Json> parsed = parse_json_limited(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, Json::parse(text));
    EXPECT_EQ(parsed->begin().key(), "b");  // member order kept
    const std::optional<Json> deepest = parse_json_limited(nested_arrays(JSON_DEPTH_LIMIT, "5"));
    ASSERT_TRUE(deepest);
    EXPECT_EQ(deepest->dump(), nested_arrays(JSON_DEPTH_LIMIT, "5"));
}

// A repeated key keeps the meaning of nlohmann's own parser: the later value replaces the earlier
// one in the earlier key's place, in small objects and in large ones alike.
TEST(ParseJsonLimited, RepeatedKeysAsNlohmannsParserTakesThem) {
    std::string wide = "{";
    for (int i = 0; i < 40; ++i) wide += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    const std::string cases[] = {
        R"({"a": 1, "b": 2, "a": 3})",
        R"({"a": 1, "a": 2, "a": 3})",
        R"({"a": {"x": 1, "y": 2}, "b": 0, "a": [2]})",
        R"({"a": [1, {"z": 1, "z": 2}], "b": {"a": 1, "a": {"c": 1}}, "a": null})",
        R"([{"a": 1, "a": 2}, {"a": 3}, {"b": 1, "a": 4, "b": 5}])",
        wide + R"("k3": "again", "k39": [], "new": 1, "k0": {"k0": 0, "k0": 1}})",
        wide + R"("k20": 1, "k20": 2, "k20": 3})",
    };
    for (const std::string& text : cases) {
        const std::optional<Json> parsed = parse_json_limited(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(parsed->dump(), Json::parse(text).dump()) << text;
    }
    const std::optional<Json> small = parse_json_limited(cases[0]);
    EXPECT_EQ(small->dump(), R"({"a":3,"b":2})");
}

// An object of 60,000 keys, as a large reply may hold: every key once, in the text's order, with
// the values of keys given again in their first places.
TEST(ParseJsonLimited, AnObjectOfSixtyThousandKeys) {
    constexpr int keys = 60000;
    std::string text = "{";
    for (int i = 0; i < keys; ++i) text += "\"key" + std::to_string(i) + "\": " + std::to_string(i) + ",";
    for (int i : {0, 29999, keys - 1}) text += "\"key" + std::to_string(i) + "\": \"again\",";
    text += "\"last\": true}";
    const std::optional<Json> parsed = parse_json_limited(text);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->size(), std::size_t(keys + 1));
    int i = 0;
    for (const auto& [key, value] : parsed->items()) {
        if (i == keys) {
            EXPECT_EQ(key, "last");
            break;
        }
        ASSERT_EQ(key, "key" + std::to_string(i));
        if (i == 0 || i == 29999 || i == keys - 1)
            EXPECT_EQ(value, "again") << key;
        else
            ASSERT_EQ(value, i) << key;
        ++i;
    }
}

// A text in pieces (a reply as it arrived) parses as the whole text does, wherever it is cut, and
// the pieces are gone afterwards.
TEST(ParseJsonLimited, TextInPieces) {
    const std::string texts[] = {R"({"b": [1, 2.5, "x\u0142"], "a": {"n": -3}, "b": null})", nested_arrays(JSON_DEPTH_LIMIT, "5"),
                                 nested_arrays(JSON_DEPTH_LIMIT + 1), R"({"a": )", "7", ""};
    for (const std::string& text : texts) {
        for (const std::size_t size : {std::size_t(1), std::size_t(3), std::size_t(64), text.size() + 1}) {
            std::deque<QByteArray> pieces;
            for (std::size_t at = 0; at < text.size(); at += size) {
                pieces.push_back(QByteArray::fromStdString(text.substr(at, size)));
                pieces.push_back(QByteArray());  // an empty piece between any two
            }
            const std::optional<Json> whole = parse_json_limited(text);
            const std::optional<Json> cut = parse_json_limited(pieces);
            EXPECT_EQ(cut.has_value(), whole.has_value()) << text << " in pieces of " << size;
            if (cut && whole) EXPECT_EQ(cut->dump(), whole->dump()) << text << " in pieces of " << size;
            EXPECT_TRUE(pieces.empty());
        }
    }
}

// Stored numbers read as integers at the nearer bound of the 64-bit range, never cast past it.
TEST(SaturatedInteger, NumbersPastTheRangeGiveTheNearerBound) {
    constexpr long long max = std::numeric_limits<long long>::max();
    constexpr long long min = std::numeric_limits<long long>::min();
    const std::pair<Json, std::optional<long long>> cases[] = {
        {Json(1e300), max},
        {Json(-1e300), min},
        {Json(9223372036854775808.0), max},  // 2^63, the first double past the range
        {Json(-9223372036854775808.0), min},
        {Json(9223372036854774784.0), 9223372036854774784LL},  // the last double inside it
        {Json(120.75), 120},
        {Json(-0.5), 0},
        {Json(std::numeric_limits<double>::infinity()), max},
        {Json(std::numeric_limits<double>::quiet_NaN()), std::nullopt},
        {Json(18446744073709551615ULL), max},
        {Json(-7), -7},
        {Json("12"), std::nullopt},
        {Json(true), std::nullopt},
        {Json(nullptr), std::nullopt},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(saturated_integer(value), expected) << value.dump();
    EXPECT_EQ(saturated_int(max), std::numeric_limits<int>::max());
    EXPECT_EQ(saturated_int(min), std::numeric_limits<int>::min());
    EXPECT_EQ(saturated_int(-300), -300);
}

}  // namespace
}  // namespace rvx::test
