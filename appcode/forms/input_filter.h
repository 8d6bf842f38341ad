#pragma once
#include <QString>
#include <QStringView>
#include <optional>

namespace rvx {

// Decimal digits are the code points of Unicode category Nd (0 to 9 and the decimal digits of
// other scripts). Texts are read code point by code point, so a digit outside the BMP counts and
// a surrogate half is no digit.
bool all_decimal_digits(QStringView text);  // false for the empty text
// The number the digits spell, each digit counting with its own decimal value; nullopt when the
// text is empty, holds anything but decimal digits, or spells a number beyond 64 bits.
std::optional<long long> decimal_value(QStringView text);
// Characters (code points) of text.
qsizetype character_count(QStringView text);

// One change of a single-line text: before = before[0, head) + removed + tail, after =
// after[0, head) + inserted + tail, where tail is the last `tail` units of both. Boundaries never
// split a surrogate pair.
struct TextEdit {
    qsizetype head = 0;
    QString removed;
    QString inserted;
    qsizetype tail = 0;
};
// cursor: the cursor in after, which stands behind the inserted text; it places an insertion that
// the texts alone leave open (typing 1 behind the first 1 of 11). A cursor that does not fit the
// texts is ignored.
TextEdit edit_between(const QString& before, const QString& after, qsizetype cursor);

// The insertion filter of the form's text inputs.
struct InsertionRules {
    qsizetype max_chars = 0;   // characters of the whole text
    bool digits_only = false;  // the number input
};

// What of `inserted` goes into `text` (the text the insertion lands in, a replaced selection
// already taken out): each line feed (CR LF or LF) becomes a blank; with digits_only an insertion
// holding anything but decimal digits is refused whole (the empty result); what is left is cut to
// the characters that fit under max_chars.
QString filter_insertion(const InsertionRules& rules, QStringView text, QStringView inserted);

}  // namespace rvx
