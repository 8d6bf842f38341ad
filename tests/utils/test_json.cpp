// The one parse of JSON text from outside the program, and its depth limit.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace rvx::test
