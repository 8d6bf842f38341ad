#include "appcode/forms/input_filter.h"

#include <QChar>
#include <limits>

namespace rvx {

namespace {

// Calls fn(code point) for each code point of text; a lone surrogate comes as itself.
template <typename Fn>
bool all_code_points(QStringView text, Fn fn) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (!fn(c)) return false;
    }
    return true;
}

bool is_decimal_digit(char32_t c) { return QChar::category(c) == QChar::Number_DecimalDigit; }

// Moves a boundary at position i of text back by one when it would split a surrogate pair.
qsizetype pair_safe(QStringView text, qsizetype i) {
    if (i > 0 && i < text.size() && text[i].isLowSurrogate() && text[i - 1].isHighSurrogate()) return i - 1;
    return i;
}

// The first n code points of text.
QStringView first_characters(QStringView text, qsizetype n) {
    qsizetype units = 0;
    for (qsizetype seen = 0; seen < n && units < text.size(); ++seen) {
        const bool pair = text[units].isHighSurrogate() && units + 1 < text.size() && text[units + 1].isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return text.first(units);
}

}  // namespace

bool all_decimal_digits(QStringView text) {
    return !text.isEmpty() && all_code_points(text, is_decimal_digit);
}

std::optional<long long> decimal_value(QStringView text) {
    if (text.isEmpty()) return std::nullopt;
    long long value = 0;
    const bool ok = all_code_points(text, [&](char32_t c) {
        if (!is_decimal_digit(c)) return false;
        const int digit = QChar::digitValue(c);
        if (value > (std::numeric_limits<long long>::max() - digit) / 10) return false;
        value = value * 10 + digit;
        return true;
    });
    if (!ok) return std::nullopt;
    return value;
}

qsizetype character_count(QStringView text) {
    qsizetype n = 0;
    all_code_points(text, [&](char32_t) { return ++n, true; });
    return n;
}

TextEdit edit_between(const QString& before, const QString& after, qsizetype cursor) {
    const qsizetype nb = before.size();
    const qsizetype na = after.size();
    // The tail: what stands behind the cursor when it is a common end of both texts, else the
    // longest common end.
    qsizetype tail = -1;
    if (cursor >= 0 && cursor <= na && na - cursor <= nb &&
        QStringView(after).sliced(cursor) == QStringView(before).sliced(nb - (na - cursor)))
        tail = na - cursor;
    if (tail < 0) {
        tail = 0;
        while (tail < nb && tail < na && before[nb - 1 - tail] == after[na - 1 - tail]) ++tail;
    }
    qsizetype head = 0;
    const qsizetype head_room = std::min(nb - tail, na - tail);
    while (head < head_room && before[head] == after[head]) ++head;
    head = pair_safe(before, pair_safe(after, head));
    // Keep the tail from starting inside a pair, in either text.
    while (tail > 0 && (pair_safe(before, nb - tail) != nb - tail || pair_safe(after, na - tail) != na - tail)) --tail;
    TextEdit edit;
    edit.head = head;
    edit.tail = tail;
    edit.removed = before.sliced(head, nb - tail - head);
    edit.inserted = after.sliced(head, na - tail - head);
    return edit;
}

QString filter_insertion(const InsertionRules& rules, QStringView text, QStringView inserted) {
    QString substring = inserted.toString();
    substring.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    substring.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (rules.digits_only && !all_decimal_digits(substring)) return {};
    const qsizetype room = rules.max_chars - character_count(text);
    if (room <= 0) return {};
    return first_characters(substring, room).toString();
}

}  // namespace rvx
