// The form's pure logic: decimal digits, the insertion filter, the mixin's fill, validation and
// cleaning over fake inputs, and where a drop-down list stands.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "appcode/forms/drop_down.h"
#include "appcode/forms/input_filter.h"
#include "appcode/forms/mixins.h"

using namespace rvx;

namespace {

// Text samples. U+1D7CE and U+1D7CF: mathematical bold digits zero and one (Nd, outside the BMP).
const QString kSuperscriptTwo = QString(QChar(0x00B2));
// The two characters are stored in reading order, digit three and then digit zero, so the value is
// 3 * 10 + 0 = 30. Both lie inside the BMP, so unit count and character count agree here, unlike
// for the bold digits below.
const QString kArabicIndic30 = QString(QChar(0x0663)) + QChar(0x0660);
const QString kBoldZero = QString::fromUcs4(U"\U0001D7CE");
const QString kBoldOne = QString::fromUcs4(U"\U0001D7CF");
// Unicode gives this character, like the superscript two, a digit value but not the decimal-digit
// category. Any check that asks merely for a digit value would let both of them in, which is why
// the tables below use them as refusals.
const QString kCircledOne = QString(QChar(0x2460));
const QString kEmoji = QString::fromUcs4(U"\U0001F3B8");  // a guitar: one character, two units

// An input held in plain members, so the mixin's functions run without a widget or an event loop.
// Tests write the members directly and hand its address to a FormField, which holds a bare
// pointer, so the fake has to outlive each call that uses the table.
struct FakeInput : FormInput {
    QString text_;
    QString state_ = "normal";
    Json value_;
    QString text() const override { return text_; }
    void set_text(const QString& t) override { text_ = t; }
    QString state() const override { return state_; }
    void set_state(const QString& s) override { state_ = s; }
    Json value() const override { return value_; }
};

}  // namespace

// The two functions are checked side by side because their answers differ in one case. A text can
// be all digits and still have no value, when the number does not fit 64 bits. A caller that looks
// at the value alone cannot tell that from a text with a letter in it.
TEST(Digits, UnicodeDecimalDigitsByCodePoint) {
    struct Case { QString text; bool digits; std::optional<long long> value; };
    const Case cases[] = {
        {"030", true, 30},
        {"999", true, 999},
        {kArabicIndic30, true, 30},
        {kBoldOne + kBoldZero, true, 10},
        {"3" + kBoldZero, true, 30},
        {"", false, std::nullopt},
        {"-5", false, std::nullopt},
        {" 5", false, std::nullopt},
        {"5.0", false, std::nullopt},
        {"1,000", false, std::nullopt},
        {kSuperscriptTwo, false, std::nullopt},
        {kCircledOne, false, std::nullopt},
        {QString(kBoldZero[0]), false, std::nullopt},  // a lone surrogate half
        {"9223372036854775807", true, 9223372036854775807LL},
        {"9223372036854775808", true, std::nullopt},  // digits, but beyond 64 bits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(all_decimal_digits(c.text), c.digits) << c.text.toStdString();
        EXPECT_EQ(decimal_value(c.text), c.value) << c.text.toStdString();
    }
    // One emoji, two letters and one bold digit make 4 characters, although the string holds 2 + 2
    // + 2 = 6 UTF-16 units. Limits counted with size() would give another result.
    EXPECT_EQ(character_count(kEmoji + "ab" + kBoldZero), 4);
}

TEST(InsertionFilter, NumberAndTextRules) {
    // The first member is the limit in characters, the second says whether just decimal digits may
    // go in. The number rules therefore hold at most three digits, and the text rules 64
    // characters of any kind.
    const InsertionRules number{3, true};
    const InsertionRules text{64, false};
    struct Case { const char* what; InsertionRules rules; QString current; QString inserted; QString kept; };
    // What is kept depends on the room left, the limit minus the characters in current. With "1"
    // present the number rules have room for 2, so two bold digits stay although they take four
    // units. A text already past its limit has no room, and nothing is kept. Content is treated
    // differently from length: one wrong character refuses the whole insertion, so "1a" gives
    // nothing, while "2024" is merely shortened to "202". A CR and LF pair counts as one blank.
    const Case cases[] = {
        {"digit fits", number, "12", "5", "5"},
        {"full", number, "125", "1", ""},
        {"letter", number, "12", "a", ""},
        {"minus", number, "", "-", ""},
        {"point", number, "1", ".", ""},
        {"blank", number, "1", " ", ""},
        {"superscript", number, "", kSuperscriptTwo, ""},
        {"paste cut", number, "", "2024", "202"},
        {"paste with a letter refused whole", number, "", "1a", ""},
        {"paste fits", number, "7", "34", "34"},
        {"other scripts", number, "", kArabicIndic30, kArabicIndic30},
        {"digits beyond the BMP, cut by characters", number, "1", kBoldOne + kBoldZero + kBoldOne, kBoldOne + kBoldZero},
        {"empty", number, "", "", ""},
        {"line feed of a paste", number, "", "1\n2", ""},
        {"text cut to 64", text, "", QString(70, 'a'), QString(64, 'a')},
        {"text full", text, QString(64, 'a'), "b", ""},
        {"text over its limit already", text, QString(70, 'a'), "b", ""},
        {"pair never split", text, QString(63, 'a'), kEmoji + kEmoji, kEmoji},
        {"line feeds become blanks", text, "", "a\r\nb\nc", "a b c"},
        {"anything passes", text, "x", "-5,0 " + kEmoji, "-5,0 " + kEmoji},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filter_insertion(c.rules, c.current, c.inserted), c.kept) << c.what;
}

TEST(InsertionFilter, EditBetweenTexts) {
    // The cursor is where it stands in the after text once the edit is done. head is the number of
    // units left unchanged in front of the edit, and removed and inserted are what lies between
    // that and the unchanged tail.
    struct Case { const char* what; QString before, after; qsizetype cursor; qsizetype head; QString removed, inserted; };
    // Equal digits make the texts alone ambiguous, and the cursor settles it. From "11" to "1121"
    // with the cursor at 3, the tail is the "1" behind the cursor, so head is 1 and "12" was
    // inserted. Matching the longest common front first would give head 2 and "21" instead. The
    // two bold digits share their first surrogate, so comparing by units would find a common front
    // of 1 and cut the pair; the expected head is 0.
    const Case cases[] = {
        {"typed at the end", "12", "125", 3, 2, "", "5"},
        {"typed behind the first of equal digits", "11", "121", 2, 1, "", "2"},
        {"pasted behind the first 1 of 11", "11", "1121", 3, 1, "", "12"},
        {"selection replaced", "300", "9", 1, 0, "300", "9"},
        {"middle of a selection replaced", "12345", "1x45", 2, 1, "23", "x"},
        {"backspace", "123", "12", 2, 2, "3", ""},
        {"cursor that does not fit", "abc", "abxc", 99, 2, "", "x"},
        {"pair kept whole", kBoldZero, kBoldOne, 2, 0, kBoldZero, kBoldOne},
    };
    for (const auto& c : cases) {
        const TextEdit e = edit_between(c.before, c.after, c.cursor);
        EXPECT_EQ(e.head, c.head) << c.what;
        EXPECT_EQ(e.removed, c.removed) << c.what;
        EXPECT_EQ(e.inserted, c.inserted) << c.what;
        // The three parts must cover the old text with no gap or overlap. For "12345" turned into
        // "1x45" that is 5 - 1 - 2 = 2, the length of the untouched "45".
        EXPECT_EQ(c.before.size() - e.head - e.removed.size(), e.tail) << c.what;
    }
}

TEST(FormValidation, OneCodePerFieldByKind) {
    // Both ends belong to the range: the rows below accept 30 and 300 and refuse 29 and 301.
    const FieldLimits tempo{30, 300};
    struct Case {
        const char* what;
        FieldKind type;
        bool required;
        std::optional<FieldLimits> limits;
        QString text;
        const char* code;  // nullptr: no entry
    };
    // The checks run in a fixed order, which decides the code. An empty required field is reported
    // as required before its kind matters, while an empty optional integer gets as far as the
    // digit check and gives not_number. The range comes last, so bold 1 0 reads as 10 and fails
    // against 30. A number past 64 bits gives invalid_value even with no limits set. Blanks are
    // not trimmed, so a text of blanks counts as filled.
    const Case cases[] = {
        {"required text left empty", FieldKind::text, true, {}, "", "required"},
        {"required text of blanks", FieldKind::text, true, {}, "   ", nullptr},
        {"optional text empty", FieldKind::text, false, {}, "", nullptr},
        {"required integer empty", FieldKind::integer, true, tempo, "", "required"},
        {"optional integer empty", FieldKind::integer, false, {}, "", "not_number"},
        {"minus five", FieldKind::integer, true, tempo, "-5", "not_number"},
        {"blank before five", FieldKind::integer, true, tempo, " 5", "not_number"},
        {"5.0", FieldKind::integer, true, tempo, "5.0", "not_number"},
        {"1,000", FieldKind::integer, true, {}, "1,000", "not_number"},
        {"superscript two", FieldKind::integer, false, {}, kSuperscriptTwo, "not_number"},
        {"circled one", FieldKind::integer, false, {}, kCircledOne, "not_number"},
        {"leading zero, 30", FieldKind::integer, true, tempo, "030", nullptr},
        {"29", FieldKind::integer, true, tempo, "29", "invalid_value"},
        {"30", FieldKind::integer, true, tempo, "30", nullptr},
        {"300", FieldKind::integer, true, tempo, "300", nullptr},
        {"301", FieldKind::integer, true, tempo, "301", "invalid_value"},
        {"999 without limits", FieldKind::integer, true, {}, "999", nullptr},
        {"Arabic-Indic 30", FieldKind::integer, true, tempo, kArabicIndic30, nullptr},
        {"bold 1 0 outside the BMP, 10", FieldKind::integer, true, tempo, kBoldOne + kBoldZero, "invalid_value"},
        {"3 and bold 0, 30", FieldKind::integer, true, tempo, "3" + kBoldZero, nullptr},
        {"beyond 64 bits", FieldKind::integer, false, {}, QString(25, '9'), "invalid_value"},
        {"required select with an empty label", FieldKind::select, true, {}, "", "required"},
        {"select with a label", FieldKind::select, true, {}, "4", nullptr},
        {"required boolean never", FieldKind::boolean, true, {}, "", nullptr},
    };
    for (const auto& c : cases) {
        FakeInput input;
        input.text_ = c.text;
        // The value is filled for each case, so a required select with an empty label shows that
        // validation looks at the text: it still reports required although a value is there.
        input.value_ = "never read";
        const FormFields fields{{"field", FormField{.type = c.type, .input = &input, .required = c.required, .limits = c.limits, .subtype = "int"}}};
        const Json errors = form_errors(fields);
        // The branch keeps a null code away from the Json constructor, which would have to build a
        // string from it.
        if (c.code)
            EXPECT_EQ(errors, (Json{{"field", c.code}})) << c.what;
        else
            EXPECT_TRUE(errors.empty()) << c.what << ": " << errors.dump();
    }
}

TEST(FormValidation, ErrorsInTableOrder) {
    FakeInput name, cover, tempo_normal, tempo_concert, count_to, division;
    tempo_normal.text_ = "301";
    tempo_concert.text_ = "12a";
    division.text_ = "4";
    const FieldLimits tempo{30, 300};
    // Names that sort otherwise, so only the table's order can give the expected order.
    const FormFields fields{
        {"zname", {.type = FieldKind::text, .input = &name, .required = true}},
        {"is_cover", {.type = FieldKind::boolean, .input = &cover}},
        {"tempo_normal", {.type = FieldKind::integer, .input = &tempo_normal, .required = true, .limits = tempo}},
        {"b_tempo_concert", {.type = FieldKind::integer, .input = &tempo_concert, .required = true, .limits = tempo}},
        {"count_to", {.type = FieldKind::select, .input = &count_to, .required = true, .subtype = "int"}},
        {"division", {.type = FieldKind::select, .input = &division, .required = true, .subtype = "int"}},
    };
    const Json errors = form_errors(fields);
    // The dumped string is compared so that the order of the keys counts as well as their content.
    // The boolean and the filled select have no entry at all, rather than an entry with a null
    // code.
    EXPECT_EQ(errors.dump(),
              R"({"zname":"required","tempo_normal":"invalid_value","b_tempo_concert":"not_number","count_to":"required"})");
    name.text_ = "Song";
    tempo_normal.text_ = "120";
    tempo_concert.text_ = "030";
    count_to.text_ = "4";
    // The same table is checked again without being rebuilt. It holds pointers to the inputs, so
    // the new texts are seen at once.
    EXPECT_TRUE(form_errors(fields).empty());
}

TEST(FormCleaning, TypedValuesByKind) {
    struct Case {
        const char* what;
        FieldKind type;
        std::optional<std::string> subtype;
        QString text;
        QString state;
        Json value;
        Json expected;
    };
    // Each kind reads another part of the input: text and integer the text, boolean the state,
    // select the value. The label "four" in the select rows would fail as a number, so a result of
    // 4 proves the text was not used. Surrounding white space and a single underscore between
    // digits are accepted in a select's text, so " 1_2\n" gives 12, and 1e300 is held at the
    // largest 64-bit value.
    const Case cases[] = {
        {"text as it stands", FieldKind::text, {}, "  a b ", "", nullptr, "  a b "},
        {"integer", FieldKind::integer, {}, "120", "", nullptr, 120},
        {"integer with a leading zero", FieldKind::integer, {}, "030", "", nullptr, 30},
        {"empty integer", FieldKind::integer, {}, "", "", nullptr, 0},
        {"Arabic-Indic integer", FieldKind::integer, {}, kArabicIndic30, "", nullptr, 30},
        {"integer outside the BMP", FieldKind::integer, {}, kBoldOne + kBoldZero, "", nullptr, 10},
        {"select int from the text 4", FieldKind::select, "int", "four", "", "4", 4},
        {"select int from 4", FieldKind::select, "int", "four", "", 4, 4},
        {"select int from a text Python's int() reads", FieldKind::select, "int", "four", "", " 1_2\n", 12},
        {"select int from a number past 64 bits", FieldKind::select, "int", "four", "", 1e300,
         std::numeric_limits<long long>::max()},
        {"select text from the text 4", FieldKind::select, "str", "four", "", "4", "4"},
        {"select text from 4", FieldKind::select, "str", "four", "", 4, "4"},
        {"boolean down", FieldKind::boolean, {}, "X", "down", nullptr, true},
        {"boolean normal", FieldKind::boolean, {}, "", "normal", nullptr, false},
    };
    for (const auto& c : cases) {
        FakeInput input;
        input.text_ = c.text;
        input.state_ = c.state;
        input.value_ = c.value;
        const FormFields fields{{"f", FormField{.type = c.type, .input = &input, .subtype = c.subtype}}};
        // The comparison includes the Json type where it matters: the string "4" is not equal to
        // the number 4, so the two subtypes cannot be mixed up unnoticed.
        EXPECT_EQ(clean_form(fields), (Json{{"f", c.expected}})) << c.what;
    }
}

TEST(FormCleaning, OrderAndFailures) {
    FakeInput a, b, c;
    a.text_ = "x";
    b.text_ = "7";
    c.state_ = "down";
    const FormFields fields{{"z", {.type = FieldKind::text, .input = &a}},
                            {"a", {.type = FieldKind::integer, .input = &b}},
                            {"m", {.type = FieldKind::boolean, .input = &c}}};
    EXPECT_EQ(clean_form(fields).dump(), R"({"z":"x","a":7,"m":true})");

    // Cleaning reports a text it cannot convert by throwing, not by an error code as form_errors
    // does. Callers that want codes for the user have to validate first.
    FakeInput bad;
    bad.text_ = "1,0";
    EXPECT_THROW(clean_form({{"n", {.type = FieldKind::integer, .input = &bad}}}), std::invalid_argument);
    FakeInput select;
    select.value_ = 4;
    EXPECT_THROW(clean_form({{"s", {.type = FieldKind::select, .input = &select}}}), std::invalid_argument);  // no subtype
    // An underscore is accepted just singly and between two digits. These rows put it at the
    // front, at the end or doubled, unlike the " 1_2\n" that is accepted in the table above.
    for (const char* text : {"four", "6_2__", "_4", "4_"}) {
        select.value_ = text;
        EXPECT_THROW(clean_form({{"s", {.type = FieldKind::select, .input = &select, .subtype = "int"}}}),
                     std::invalid_argument) << text;
    }
    EXPECT_THROW(form_errors({{"none", {.type = FieldKind::text}}}), std::invalid_argument);
}

TEST(FormFill, FromTheRecordsFieldMap) {
    FakeInput name, cover, tempo, count_to;
    name.text_ = "kept";
    count_to.text_ = "4";
    cover.state_ = "down";
    const FormFields fields{
        {"name", {.type = FieldKind::text, .input = &name, .required = true}},
        {"is_cover", {.type = FieldKind::boolean, .input = &cover}},
        {"tempo_normal", {.type = FieldKind::integer, .input = &tempo, .required = true, .limits = FieldLimits{30, 300}}},
        {"count_to", {.type = FieldKind::select, .input = &count_to, .required = true, .subtype = "int"}},
    };
    // A new record: the inputs keep what the host gave them.
    fill_form(fields, Json::object());
    // Null and an empty object both mean that there is no record. Neither runs into the failure
    // for a missing field that a partly filled map gives further down.
    fill_form(fields, nullptr);
    EXPECT_EQ(name.text_, "kept");
    EXPECT_EQ(cover.state_, "down");

    fill_form(fields, Json{{"name", "Gig 1"}, {"is_cover", nullptr}, {"tempo_normal", 120}, {"count_to", 7}});
    EXPECT_EQ(name.text_, "Gig 1");
    EXPECT_EQ(cover.state_, "normal");  // null shows as not set
    EXPECT_EQ(tempo.text_, "120");
    EXPECT_EQ(count_to.text_, "4");  // selects are the host's

    // The map has no count_to, and the call still succeeds, because selects are passed over before
    // their key is looked up. A null text becomes an empty one, not the word null.
    fill_form(fields, Json{{"name", nullptr}, {"is_cover", true}, {"tempo_normal", 90}});
    EXPECT_EQ(name.text_, "");
    EXPECT_EQ(cover.state_, "down");
    EXPECT_EQ(tempo.text_, "90");

    // A field missing from the map fails there; the fields before it are filled.
    EXPECT_THROW(fill_form(fields, Json{{"name", "x"}, {"tempo_normal", 1}}), Json::out_of_range);
    // The failing key is is_cover, the second field of the table. name comes before it and already
    // holds "x", while tempo_normal comes after it and keeps "90". A failed fill is not rolled
    // back.
    EXPECT_EQ(name.text_, "x");
    EXPECT_EQ(tempo.text_, "90");
}

TEST(DropDownGeometry, BelowAboveOrTheRoomierSideCut) {
    struct Case {
        const char* what;
        QSize area;
        QRect opener;
        int content;
        QRect expected;
    };
    // An opener at y 40 with height 36 ends at 76, which leaves 320 - 76 = 244 below, so content
    // of 244 still fits uncut. At y 250 the list goes above, at 250 - 216 = 34. When neither side
    // fits, the larger room sets the height: 184 below against 100 above gives 184, and a tie of
    // 142 goes above. Horizontally the list is moved and not narrowed, so 400 becomes 480 - 200 =
    // 280, and a list wider than the area starts at 0.
    const Case cases[] = {
        {"fits below", {480, 320}, {10, 40, 200, 36}, 216, {10, 76, 200, 216}},
        {"fits exactly below", {480, 320}, {10, 40, 200, 36}, 244, {10, 76, 200, 244}},
        {"no room below, fits above", {480, 320}, {10, 250, 200, 36}, 216, {10, 34, 200, 216}},
        {"fits neither side, more room below: cut below", {480, 320}, {0, 100, 200, 36}, 432, {0, 136, 200, 184}},
        {"fits neither side, more room above: cut above", {480, 320}, {0, 200, 200, 36}, 432, {0, 0, 200, 200}},
        {"equal room: above", {480, 320}, {0, 142, 200, 36}, 432, {0, 0, 200, 142}},
        {"empty list below", {480, 320}, {10, 40, 200, 36}, 0, {10, 76, 200, 0}},
        {"past the right edge: moved left", {480, 320}, {400, 40, 200, 36}, 36, {280, 76, 200, 36}},
        {"wider than the area: at the left edge", {480, 320}, {100, 40, 600, 36}, 36, {0, 76, 600, 36}},
        {"opener half outside at the bottom", {480, 320}, {0, 300, 200, 36}, 100, {0, 200, 200, 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(drop_down_geometry(c.area, c.opener, c.content), c.expected) << c.what;
}
