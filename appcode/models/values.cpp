// Stored forms: field-dictionary values to the values bound to a statement and back, date-time
// texts, UUIDs, and new records with their defaults.
#include "appcode/models.h"

#include <QDate>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <sqlite3.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "appcode/models/internal.h"
#include "appcode/utils/text_forms.h"

namespace rvx {

namespace {

using K = ColumnKind;

// An allocated empty array, so that an empty blob is bound as zero bytes rather than NULL.
QByteArray empty_bytes() {
    QByteArray out(1, '\0');
    out.resize(0);
    return out;
}

QString json_text(const Json& v) { return QString::fromStdString(v.dump(-1, ' ', true)); }

}  // namespace

namespace models_detail {

// Reads the dashed form, the 32-digit stored form, braces and the prefixes "urn:" and "uuid:" in
// any letter case. The prefixes are removed in that order, so "urn:uuid:" loses both. Dashes and
// braces are dropped wherever they stand; what remains must be exactly 32 hexadecimal digits.
std::optional<QUuid> parse_uuid(QString text) {
    text = text.trimmed();
    if (text.startsWith("urn:", Qt::CaseInsensitive)) text = text.mid(4);
    if (text.startsWith("uuid:", Qt::CaseInsensitive)) text = text.mid(5);
    text.remove('{').remove('}').remove('-');
    static const QRegularExpression hex32("^[0-9A-Fa-f]{32}$");
    if (!hex32.match(text).hasMatch()) return std::nullopt;
    // QUuid::fromString() needs the dashes, so the digits are grouped again as 8-4-4-4-12.
    const QString dashed = text.mid(0, 8) + '-' + text.mid(8, 4) + '-' + text.mid(12, 4) + '-' +
                           text.mid(16, 4) + '-' + text.mid(20, 12);
    return QUuid::fromString(dashed);
}

// Cuts toward zero, so 2.7 gives 2 and -2.7 gives -2. Infinities, NaN and values past the 64-bit
// range give an empty result, since casting them would be undefined.
std::optional<int64_t> integer_part(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    const double whole = std::trunc(v);
    // The largest 64-bit integer has no exact double, but 2^63 has, so the upper test excludes
    // 2^63 itself. The lower bound, -2^63, is a valid integer and is let through.
    constexpr double two_63 = 9223372036854775808.0;
    if (whole < -two_63 || whole >= two_63) return std::nullopt;
    return static_cast<int64_t>(whole);
}

// Booleans count as 1 and 0, floats lose their fraction, and texts are read by python_int_text().
// Null, lists, objects and binary data have no integer value; to_db() turns that empty result into
// an IntegrityError.
std::optional<int64_t> integer_value(const Json& v) {
    switch (v.type()) {
        case Json::value_t::number_integer: return v.get<int64_t>();
        case Json::value_t::number_unsigned:
            // A larger unsigned value would turn negative in the cast below.
            if (v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
            return static_cast<int64_t>(v.get<uint64_t>());
        case Json::value_t::number_float: return integer_part(v.get<double>());
        case Json::value_t::boolean: return v.get<bool>() ? 1 : 0;
        case Json::value_t::string: return python_int_text(v.get_ref<const std::string&>());
        default: return std::nullopt;
    }
}

// Numbers are false when zero, texts and containers when empty. The content of a text does not
// matter: "0" and "false" are both true.
bool truth(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return false;
        case Json::value_t::boolean: return v.get<bool>();
        case Json::value_t::number_integer: return v.get<int64_t>() != 0;
        case Json::value_t::number_unsigned: return v.get<uint64_t>() != 0;
        case Json::value_t::number_float: return v.get<double>() != 0.0;
        case Json::value_t::string: return !v.get_ref<const std::string&>().empty();
        // Needs its own case, because empty() on the JSON value itself reports false for binary
        // data of any length.
        case Json::value_t::binary: return !v.get_binary().empty();
        default: return !v.empty();
    }
}

QByteArray text_to_blob(const std::string& utf8) {
    QByteArray out = empty_bytes();
    const QString text = QString::fromStdString(utf8);
    for (char32_t cp : text.toUcs4()) {
        if (cp <= 0xFF) {
            out.append(static_cast<char>(cp));
        } else {
            char buf[16];
            if (cp <= 0xFFFF)
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(cp));
            else
                std::snprintf(buf, sizeof buf, "\\U%08x", static_cast<unsigned>(cp));
            out.append(buf);
        }
    }
    return out;
}

// A quick test that needs no regular expression. True means that normalize_datetime() can return
// the text as it is; false only means that the full check must decide.
bool is_canonical_datetime(const std::string& t) {
    if (t.size() != 19 && t.size() != 26) return false;
    static constexpr char shape[] = "dddd-dd-dd dd:dd:dd.dddddd";
    // A text of 19 characters is compared with the first part of the shape alone, one of 26 with
    // all of it. After this loop the digit positions are known to hold digits, which num() below
    // depends on.
    for (size_t i = 0; i < t.size(); ++i) {
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(t[i])) : t[i] != shape[i]) return false;
    }
    const auto num = [&](size_t at, size_t n) {
        int v = 0;
        for (size_t i = at; i < at + n; ++i) v = v * 10 + (t[i] - '0');
        return v;
    };
    const int month = num(5, 2), day = num(8, 2);
    // Every month has 28 days, so up to there no calendar is needed. "2024-01-31 10:00:00" gives
    // false here and is then accepted by the full check.
    if (month < 1 || month > 12 || day < 1 || day > 28 || num(11, 2) > 23 || num(14, 2) > 59 || num(17, 2) > 59)
        return false;  // days past 28 take the full check
    // A fraction of six zeros is not the normal form, because normalize_datetime() leaves a zero
    // fraction out.
    return t.size() == 19 || t.compare(20, 6, "000000") != 0;
}

}  // namespace models_detail

using namespace models_detail;

// Gives 32 hexadecimal digits without dashes. Searches by UUID have to bind this form to match
// stored rows; from_db() turns it back into the dashed one.
QString uuid_stored_form(const QUuid& uuid) { return uuid.toString(QUuid::Id128); }

// Pads the parts to full width: "2024-3-5 7:08:09.5" becomes "2024-03-05 07:08:09.500000". A date
// alone gets 00:00:00. Text that does not match the pattern, or names an impossible date or time,
// gives an empty result.
std::optional<std::string> normalize_datetime(const std::string& text) {
    if (is_canonical_datetime(text)) return text;
    // \z: the end of the text itself ($ would also match before a final line break).
    static const QRegularExpression re(
        R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?: (\d{1,2}):(\d{1,2}):(\d{1,2})(?:\.(\d{1,6}))?)?\z)");
    const auto m = re.match(QString::fromStdString(text));
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Parts missing from the text are empty captures, which toInt() reads as 0; that makes a bare
    // date midnight.
    const int h = m.captured(4).toInt(), mi = m.captured(5).toInt(), s = m.captured(6).toInt();
    if (!date.isValid() || h > 23 || mi > 59 || s > 59) return std::nullopt;
    QString frac = m.captured(7);
    // The digits are a fraction of a second, so they are filled up on the right: "5" means 500000
    // microseconds, not 5.
    const int micro = frac.isEmpty() ? 0 : (frac + QString(6 - frac.size(), '0')).toInt();
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(), date.day(), h,
                  mi, s);
    std::string out = buf;
    if (micro != 0) {
        std::snprintf(buf, sizeof buf, ".%06d", micro);
        out += buf;
    }
    return out;
}

// Local time in the form normalize_datetime() produces, including its rule that a fraction of zero
// is left out. The text carries no time zone.
std::string now_datetime_text() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const auto micro = duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000;
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    std::string out = buf;
    if (micro != 0) {
        std::snprintf(buf, sizeof buf, ".%06lld", static_cast<long long>(micro));
        out += buf;
    }
    return out;
}

QUuid uuid1() {
    // 100 ns intervals since 1582-10-15, made strictly increasing within the process.
    static std::mutex mutex;
    static uint64_t last = 0;
    using namespace std::chrono;
    // The clock counts from 1970; the added constant shifts the start to the 1582 date.
    uint64_t ts = static_cast<uint64_t>(
                      duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100) +
                  0x01B21DD213814000ULL;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Covers two calls within one tick and a clock that was set back: with last at 1000 and a
        // reading of 990, the result is 1001. The lock keeps comparison and update together across
        // threads.
        if (ts <= last) ts = last + 1;
        last = ts;
    }
    QRandomGenerator* rng = QRandomGenerator::system();
    const quint32 clock_seq = rng->generate() & 0x3FFF;
    const quint64 node = (rng->generate64() & 0xFFFFFFFFFFFFULL) | 0x010000000000ULL;  // multicast bit
    // Lays the fields out as a version 1 UUID: the low 32 bits of the time, the middle 16, then
    // the top 12 with the version in the highest four bits. The 0x80 marks the standard variant
    // above the 14-bit clock sequence, and the six node bytes follow from high to low.
    return QUuid(static_cast<uint>(ts & 0xFFFFFFFF), static_cast<ushort>((ts >> 32) & 0xFFFF),
                 static_cast<ushort>(((ts >> 48) & 0x0FFF) | 0x1000),
                 static_cast<uchar>(((clock_seq >> 8) & 0x3F) | 0x80), static_cast<uchar>(clock_seq & 0xFF),
                 static_cast<uchar>(node >> 40), static_cast<uchar>(node >> 32), static_cast<uchar>(node >> 24),
                 static_cast<uchar>(node >> 16), static_cast<uchar>(node >> 8), static_cast<uchar>(node));
}

// Null becomes SQL NULL whatever the kind of column. Other values are converted by kind, and only
// the integer kinds refuse a value; the rest fall back to a text form.
QVariant to_db(const Column& column, const Json& value) {
    if (value.is_null()) return QVariant();
    switch (column.kind) {
        case K::Auto:
        case K::Integer:
        case K::SmallInteger:
            if (const auto n = integer_value(value)) return QVariant::fromValue<qlonglong>(*n);
            // Nothing is bound: the statement does not run and the row stays as it was.
            throw IntegrityError("datatype mismatch: " + column.name + " takes only integers of 64 bits", SQLITE_MISMATCH);
        case K::Boolean:
            return QVariant::fromValue<qlonglong>(truth(value) ? 1 : 0);
        case K::Char:
            if (value.is_string()) return QString::fromStdString(value.get<std::string>());
            if (value.is_boolean()) return QString(value.get<bool>() ? "True" : "False");
            return QString::fromStdString(value.dump());
        case K::UUID: {
            if (!value.is_string()) return QString::fromStdString(value.dump());
            const QString text = QString::fromStdString(value.get<std::string>());
            // A text of 32 characters is taken to be in stored form already and is bound
            // unchanged. Others are converted if they can be read as a UUID, and bound as they are
            // if not.
            if (text.size() == 32) return text;
            if (auto uuid = parse_uuid(text)) return uuid_stored_form(*uuid);
            return text;
        }
        case K::JSON:
            // A JSON string is bound with its quotes, so json() in the statement accepts it as a
            // document.
            return json_text(value);
        case K::DateTime:
            if (value.is_string()) {
                const std::string& text = value.get_ref<const std::string&>();
                // Text that is no readable date is stored unchanged, and reading gives it back
                // unchanged.
                return QString::fromStdString(normalize_datetime(text).value_or(text));
            }
            return QString::fromStdString(value.dump());
        case K::Blob:
            if (value.is_binary()) {
                const auto& bytes = value.get_binary();
                QByteArray out = empty_bytes();
                out.append(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
                return out;
            }
            if (value.is_string()) return text_to_blob(value.get<std::string>());
            return text_to_blob(value.dump());
    }
    return QVariant();
}

// The way back from to_db(), though not an exact mirror: UUIDs return dashed, and integer columns
// accept the floats and texts that SQLite may hold in them. Null stays null for every kind.
Json from_db(const Column& column, const QVariant& value) {
    if (value.isNull()) return nullptr;
    switch (column.kind) {
        case K::Auto:
        case K::Integer:
        case K::SmallInteger: {
            if (value.typeId() == QMetaType::Double) {
                if (const auto n = integer_part(value.toDouble())) return *n;
                return value.toDouble();
            }
            if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
                const std::string text = value.toString().toStdString();
                // Text in an integer column becomes a number if it reads as one, and otherwise
                // stays text.
                if (const auto n = python_int_text(text)) return static_cast<int64_t>(*n);
                return text;
            }
            bool ok = false;
            const qlonglong n = value.toLongLong(&ok);
            if (ok) return static_cast<int64_t>(n);
            return value.toString().toStdString();
        }
        case K::Boolean:
            return value.toLongLong() != 0;
        case K::Char:
            return value.toString().toStdString();
        case K::UUID: {
            const auto uuid = parse_uuid(value.toString());
            // A malformed UUID is an error, unlike malformed JSON or date-time text, which the
            // cases below return as it was stored.
            if (!uuid) throw DatabaseError("badly formed hexadecimal UUID string");
            return uuid->toString(QUuid::WithoutBraces).toStdString();
        }
        case K::JSON: {
            std::string text = value.toString().toStdString();
            if (std::optional<Json> parsed = parse_json_limited(text)) return std::move(*parsed);
            return text;
        }
        case K::DateTime: {
            const std::string text = value.toString().toStdString();
            return normalize_datetime(text).value_or(text);
        }
        case K::Blob: {
            const QByteArray bytes = value.toByteArray();
            return Json::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        }
    }
    return nullptr;
}

// Builds the values in layers: fixed defaults, then current times, then the caller's data, so a
// later layer replaces an earlier one. Keys that are not columns are dropped, and a null in the
// data does replace a default. Nothing is written to the database.
Json new_record(const ModelMeta& model, const Json& data) {
    Json values = Json::object();
    for (const Column& c : model.columns)
        if (c.default_kind == DefaultKind::Value) values[c.name] = c.default_value;
    for (const Column& c : model.columns)
        if (c.default_kind == DefaultKind::Now) values[c.name] = now_datetime_text();
    if (data.is_object())
        for (const auto& [key, value] : data.items())
            if (model.has_column(key)) values[key] = value;
    // Copies the values into the order of the model's columns. A column with neither a default nor
    // given data stays absent, so a later INSERT does not mention it.
    Json row = Json::object();
    for (const Column& c : model.columns)
        if (auto it = values.find(c.name); it != values.end()) row[c.name] = *it;
    return row;
}
}  // namespace rvx
