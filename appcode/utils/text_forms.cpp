/*
 * Writes JSON, byte strings and debug texts in fixed escaped forms, and reads byte literals and
 * integers back from text. The writers walk their input once and append to a single string,
 * sharing append_hex for numeric escapes and literal_quote for the choice of quote. Byte literals
 * work in both directions: the parser decodes leniently, then encodes the result again and accepts
 * only an identical text. JSON relies on the same literal writer for binary values. The readers
 * answer nullopt for text they refuse, and no state is kept between calls.
 */
#include "appcode/utils/text_forms.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <cstdio>
#include <limits>

namespace rvx {

namespace {

// The format must hold exactly one unsigned conversion. The longest one used here, \U with eight
// digits, takes 10 characters plus the terminator, so 16 bytes are enough.
void append_hex(std::string& out, const char* format, unsigned value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, format, value);
    out += buf;
}

void append_json_string(std::string& out, const std::string& utf8) {
    out += '"';
    for (char32_t cp : QString::fromStdString(utf8).toUcs4()) {
        switch (cp) {
            // continue moves on to the next character of the loop, past the range tests below, so
            // nothing is written twice.
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\t': out += "\\t"; continue;
            case '\b': out += "\\b"; continue;
            case '\f': out += "\\f"; continue;
            default: break;
        }
        if (cp >= 0x20 && cp <= 0x7E) {
            out += static_cast<char>(cp);
        } else if (cp > 0xFFFF) {
            // Splits the code point into a surrogate pair. For U+1F600, v is 0xF600; its upper
            // bits 0x3D give d83d and its lower ten bits 0x200 give de00.
            const char32_t v = cp - 0x10000;
            append_hex(out, "\\u%04x", static_cast<unsigned>(0xD800 + (v >> 10)));
            append_hex(out, "\\u%04x", static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
        } else {
            append_hex(out, "\\u%04x", static_cast<unsigned>(cp));
        }
    }
    out += '"';
}

// Calls itself for nested items, so the depth of the value is the depth of the stack. Empty
// objects and arrays come out as {} and [].
void append_json(std::string& out, const Json& value) {
    switch (value.type()) {
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [key, item] : value.items()) {
                if (!first) out += ", ";
                first = false;
                append_json_string(out, key);
                out += ": ";
                append_json(out, item);
            }
            out += '}';
            return;
        }
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (const Json& item : value) {
                if (!first) out += ", ";
                first = false;
                append_json(out, item);
            }
            out += ']';
            return;
        }
        case Json::value_t::string:
            append_json_string(out, value.get_ref<const std::string&>());
            return;
        case Json::value_t::binary: {
            const auto& bytes = value.get_binary();
            // Escaped twice: the byte 0x01 becomes the literal b'\x01', whose backslash JSON then
            // doubles, giving "b'\\x01'".
            append_json_string(out, bytes_literal(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                             static_cast<qsizetype>(bytes.size()))));
            return;
        }
        default:
            out += value.dump();  // numbers, booleans, null
            return;
    }
}

// With both kinds of quote present the single one is chosen, and the writers escape it inside the
// text.
char literal_quote(bool has_single, bool has_double) { return has_single && !has_double ? '"' : '\''; }

bool printable(char32_t cp) {
    // The plain space must be let through first, because its category, Separator_Space, is refused
    // below together with the no-break space and its like.
    if (cp == ' ') return true;
    switch (QChar::category(cp)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Space:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return false;
        default:
            return true;
    }
}

}  // namespace

std::string api_json_text(const Json& value) {
    std::string out;
    append_json(out, value);
    return out;
}

std::string bytes_literal(const QByteArray& bytes) {
    const char quote = literal_quote(bytes.contains('\''), bytes.contains('"'));
    std::string out = "b";
    out += quote;
    for (char c : bytes) {
        // Unsigned, so that bytes from 0x80 up compare as large values and print as two hex
        // digits; a negative char would print as eight.
        const auto b = static_cast<unsigned char>(c);
        if (b == static_cast<unsigned char>(quote) || b == '\\') {
            out += '\\';
            out += static_cast<char>(b);
        } else if (b == '\t') {
            out += "\\t";
        } else if (b == '\n') {
            out += "\\n";
        } else if (b == '\r') {
            out += "\\r";
        } else if (b < 0x20 || b >= 0x7F) {
            append_hex(out, "\\x%02x", b);
        } else {
            out += static_cast<char>(b);
        }
    }
    out += quote;
    return out;
}

std::optional<QByteArray> parse_bytes_literal(std::string_view text) {
    // Three characters is the shortest literal, b'', and it also keeps the length of body below
    // from wrapping around.
    if (text.size() < 3 || text.front() != 'b') return std::nullopt;
    const char quote = text[1];
    if ((quote != '\'' && quote != '"') || text.back() != quote) return std::nullopt;
    const std::string_view body = text.substr(2, text.size() - 3);
    QByteArray out;
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\') {
            out.append(body[i]);
            continue;
        }
        // A backslash at the very end has nothing to escape.
        if (++i >= body.size()) return std::nullopt;
        switch (body[i]) {
            case 't': out.append('\t'); break;
            case 'n': out.append('\n'); break;
            case 'r': out.append('\r'); break;
            case 'x': {
                // i stands on the x, so both digits, at i + 1 and i + 2, must lie inside body.
                if (i + 2 >= body.size()) return std::nullopt;
                bool ok = false;
                // toInt also takes forms such as a sign before one digit; the comparison at the
                // end turns those away.
                const int byte = QByteArray(body.data() + i + 1, 2).toInt(&ok, 16);
                if (!ok) return std::nullopt;
                out.append(static_cast<char>(byte));
                i += 2;
                break;
            }
            // Takes the escaped quote and backslash, but also needless escapes: \q yields q, which
            // is written back without its backslash and so fails the comparison.
            default: out.append(body[i]); break;
        }
    }
    // Only the very form bytes_literal writes (its quote, its escapes, lower-case hex digits).
    if (bytes_literal(out) != text) return std::nullopt;
    return out;
}

namespace {

// Python's whitespace beyond ASCII (str.isspace), which int() takes around the digits.
bool is_wide_space(char32_t c) {
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_int_space(char32_t c) {
    if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
    return is_wide_space(c);
}

// The value of a decimal digit of any script, -1 for anything else.
int digit_value(char32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    // The category test keeps out characters that merely look like digits, such as a superscript
    // two, which is Number_Other.
    if (c < 0x80 || QChar::category(c) != QChar::Number_DecimalDigit) return -1;
    return QChar::digitValue(c);
}

}  // namespace

std::optional<long long> python_int_text(std::string_view utf8) {
    // The text as it stands: a byte order mark is a character, bytes that are no UTF-8 no number.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString decoded = decode(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
    if (decode.hasError()) return std::nullopt;
    const QList<uint> text = decoded.toUcs4();
    qsizetype b = 0, e = text.size();
    while (b < e && is_int_space(text[b])) ++b;
    while (e > b && is_int_space(text[e - 1])) --e;
    bool negative = false;
    // b moves past the sign only when there is one, so a second sign meets the digit loop and is
    // refused.
    if (b < e && (text[b] == '+' || text[b] == '-')) negative = text[b++] == '-';
    // Empty text, blanks alone and a lone sign end here.
    if (b == e) return std::nullopt;
    // Up to 2^63, the magnitude of the lowest value.
    constexpr unsigned long long limit = static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + 1;
    unsigned long long magnitude = 0;
    bool after_digit = false;
    for (qsizetype i = b; i < e; ++i) {
        if (text[i] == '_') {
            // "1_000" reads as 1000, while "_1", "1__0" and "1_" are refused.
            if (!after_digit || i + 1 == e) return std::nullopt;
            after_digit = false;
            continue;
        }
        const int digit = digit_value(text[i]);
        if (digit < 0) return std::nullopt;
        // Tested before multiplying, so magnitude never passes limit. At 922337203685477580 a
        // further 8 still fits and gives exactly 2^63, but a 9 lowers the bound to
        // 922337203685477579 and is refused.
        if (magnitude > (limit - static_cast<unsigned>(digit)) / 10) return std::nullopt;
        magnitude = magnitude * 10 + static_cast<unsigned>(digit);
        after_digit = true;
    }
    // 2^63 has no positive long long to negate, so the lowest value is returned directly.
    if (negative) return magnitude == limit ? std::numeric_limits<long long>::min() : -static_cast<long long>(magnitude);
    if (magnitude == limit) return std::nullopt;
    return static_cast<long long>(magnitude);
}

std::string quoted_text(std::string_view utf8) {
    // Unlike python_int_text, this does not fail on malformed UTF-8: the bad bytes appear as
    // U+FFFD.
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    const char quote = literal_quote(text.contains('\''), text.contains('"'));
    std::string out(1, quote);
    for (char32_t cp : text.toUcs4()) {
        if (cp == static_cast<char32_t>(quote) || cp == '\\') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp == '\t') {
            out += "\\t";
        } else if (cp == '\n') {
            out += "\\n";
        } else if (cp == '\r') {
            out += "\\r";
        } else if (cp < 0x80 ? (cp < 0x20 || cp == 0x7F) : !printable(cp)) {
            append_hex(out, cp <= 0xFF ? "\\x%02x" : cp <= 0xFFFF ? "\\u%04x" : "\\U%08x", static_cast<unsigned>(cp));
        } else {
            out += QString::fromUcs4(&cp, 1).toStdString();
        }
    }
    out += quote;
    return out;
}

// Repeated names are all kept, and no pairs give {}.
std::string quoted_pairs(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out = "{";
    bool first = true;
    for (const auto& [name, value] : pairs) {
        if (!first) out += ", ";
        first = false;
        out += quoted_text(name) + ": " + quoted_text(value);
    }
    return out + "}";
}

}  // namespace rvx
