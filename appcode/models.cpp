#include "appcode/models.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlDriver>
#include <QTime>
#include <sqlite3.h>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <atomic>
#include <mutex>

#include "appcode/const.h"
#include "appcode/utils/log.h"
#include "appcode/utils/misc.h"
#include "kivy_translate/kvtranslate.h"

namespace rvx {

// ---- errors -------------------------------------------------------------------------------------

void raise_sqlite_error(int code, const std::string& message) {
    switch (code < 0 ? -1 : code & 0xff) {
        case 19:  // SQLITE_CONSTRAINT
        case 20:  // SQLITE_MISMATCH
            throw IntegrityError(message, code & 0xff);
        case 1:   // SQLITE_ERROR
        case 3:   // SQLITE_PERM
        case 4:   // SQLITE_ABORT
        case 5:   // SQLITE_BUSY
        case 6:   // SQLITE_LOCKED
        case 8:   // SQLITE_READONLY
        case 9:   // SQLITE_INTERRUPT
        case 10:  // SQLITE_IOERR
        case 13:  // SQLITE_FULL
        case 14:  // SQLITE_CANTOPEN
        case 15:  // SQLITE_PROTOCOL
        case 16:  // SQLITE_EMPTY
        case 17:  // SQLITE_SCHEMA
            throw OperationalError(message, code & 0xff);
        default:
            throw DatabaseError(message, code < 0 ? -1 : code & 0xff);
    }
}

namespace {

[[noreturn]] void raise_qt_error(const QSqlError& error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    raise_sqlite_error(ok ? code : -1, text.toStdString());
}

QString quoted(const std::string& identifier) {
    QString name = QString::fromStdString(identifier);
    name.replace('"', "\"\"");
    return '"' + name + '"';
}

}  // namespace

// ---- column descriptions ------------------------------------------------------------------------

Json Column::new_value() const {
    switch (default_kind) {
        case DefaultKind::Value: return default_value;
        case DefaultKind::Now: return now_datetime_text();
        case DefaultKind::None: break;
    }
    return nullptr;
}

const Column* ModelMeta::find(const std::string& name) const {
    for (const Column& c : columns)
        if (c.name == name) return &c;
    return nullptr;
}

const Column& ModelMeta::column(const std::string& name) const {
    if (const Column* c = find(name)) return *c;
    throw std::out_of_range("model " + class_name + " has no field " + name);
}

namespace {
using K = ColumnKind;
using D = DefaultKind;

Column id_column() { return {"id", K::Auto, "INTEGER", false}; }
}  // namespace

const ModelMeta& user_model() {
    static const ModelMeta meta{"User", "user",
                                {id_column(),
                                 {"username", K::Char, "VARCHAR(255)", true},
                                 {"device_uuid", K::UUID, "TEXT", true},
                                 {"token", K::UUID, "TEXT", true}}};
    return meta;
}

const ModelMeta& setting_model() {
    static const ModelMeta meta{"Setting", "setting",
                                {id_column(),
                                 {"first_run", K::Boolean, "INTEGER", false, D::Value, true},
                                 {"auto_sync", K::Boolean, "INTEGER", false, D::Value, false},
                                 {"lang", K::Char, "VARCHAR(255)", false, D::Value, "EN"},
                                 {"version", K::Char, "VARCHAR(255)", false},
                                 {"footswitch_settings", K::JSON, "JSON", false, D::Value, Json::object()},
                                 {"sound_settings", K::JSON, "JSON", false, D::Value, Json::object()},
                                 {"preferences", K::JSON, "JSON", false, D::Value, Json::object()}}};
    return meta;
}

const ModelMeta& song_model() {
    static const ModelMeta meta{"Song", "song",
                                {id_column(),
                                 {"name", K::Char, "VARCHAR(255)", false, D::None, nullptr, true},
                                 {"is_cover", K::Boolean, "INTEGER", false, D::Value, false},
                                 {"favorite", K::Boolean, "INTEGER", false, D::Value, false},
                                 {"tempo_normal", K::Integer, "INTEGER", false},
                                 {"tempo_concert", K::Integer, "INTEGER", false},
                                 {"count_to", K::SmallInteger, "INTEGER", true},
                                 {"division", K::SmallInteger, "INTEGER", true},
                                 {"click_order", K::JSON, "JSON", false, D::Value, Json::array()},
                                 {"cdate", K::DateTime, "DATETIME", false, D::Now},
                                 {"mdate", K::DateTime, "DATETIME", false, D::Now}}};
    return meta;
}

const ModelMeta& playlist_model() {
    static const ModelMeta meta{"Playlist", "playlist",
                                {id_column(),
                                 {"name", K::Char, "VARCHAR(255)", false, D::None, nullptr, true},
                                 {"description", K::Char, "VARCHAR(255)", false, D::Value, ""},
                                 {"image", K::Blob, "BLOB", false, D::Value, ""},
                                 {"song_order", K::JSON, "JSON", false, D::Value, Json::array()}}};
    return meta;
}

const std::vector<const ModelMeta*>& all_models() {
    static const std::vector<const ModelMeta*> models = {&user_model(), &setting_model(), &song_model(),
                                                         &playlist_model()};
    return models;
}

// ---- stored forms -------------------------------------------------------------------------------

namespace {

std::optional<QUuid> parse_uuid(QString text) {
    text = text.trimmed();
    if (text.startsWith("urn:", Qt::CaseInsensitive)) text = text.mid(4);
    if (text.startsWith("uuid:", Qt::CaseInsensitive)) text = text.mid(5);
    text.remove('{').remove('}').remove('-');
    static const QRegularExpression hex32("^[0-9A-Fa-f]{32}$");
    if (!hex32.match(text).hasMatch()) return std::nullopt;
    const QString dashed = text.mid(0, 8) + '-' + text.mid(8, 4) + '-' + text.mid(12, 4) + '-' +
                           text.mid(16, 4) + '-' + text.mid(20, 12);
    return QUuid::fromString(dashed);
}

std::optional<qint64> parse_integer_text(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    if (b == e) return std::nullopt;
    size_t i = b;
    if (s[i] == '+' || s[i] == '-') ++i;
    if (i == e) return std::nullopt;
    for (size_t j = i; j < e; ++j)
        if (!std::isdigit(static_cast<unsigned char>(s[j])) && s[j] != '_') return std::nullopt;
    std::string digits;
    for (size_t j = b; j < e; ++j)
        if (s[j] != '_') digits += s[j];
    try {
        return std::stoll(digits);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The integer part of a number that an integer column can hold (64 bits); nullopt for one out
// of that range, an infinity or NaN.
std::optional<int64_t> integer_part(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    const double whole = std::trunc(v);
    constexpr double two_63 = 9223372036854775808.0;
    if (whole < -two_63 || whole >= two_63) return std::nullopt;
    return static_cast<int64_t>(whole);
}

// A value as an integer column stores it: integers within 64 bits, the integer part of other
// numbers, 1 and 0 for the booleans, texts of digits; nullopt for anything else.
std::optional<int64_t> integer_value(const Json& v) {
    switch (v.type()) {
        case Json::value_t::number_integer: return v.get<int64_t>();
        case Json::value_t::number_unsigned:
            if (v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
            return static_cast<int64_t>(v.get<uint64_t>());
        case Json::value_t::number_float: return integer_part(v.get<double>());
        case Json::value_t::boolean: return v.get<bool>() ? 1 : 0;
        case Json::value_t::string: return parse_integer_text(v.get_ref<const std::string&>());
        default: return std::nullopt;
    }
}

bool truth(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return false;
        case Json::value_t::boolean: return v.get<bool>();
        case Json::value_t::number_integer: return v.get<int64_t>() != 0;
        case Json::value_t::number_unsigned: return v.get<uint64_t>() != 0;
        case Json::value_t::number_float: return v.get<double>() != 0.0;
        case Json::value_t::string: return !v.get_ref<const std::string&>().empty();
        case Json::value_t::binary: return !v.get_binary().empty();
        default: return !v.empty();
    }
}

// A text stored in a blob column: characters up to U+00FF as one byte, others escaped.
// An allocated empty array, so that an empty blob is bound as zero bytes rather than NULL.
QByteArray empty_bytes() {
    QByteArray out(1, '\0');
    out.resize(0);
    return out;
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

QString json_text(const Json& v) { return QString::fromStdString(v.dump(-1, ' ', true)); }

}  // namespace

QString uuid_stored_form(const QUuid& uuid) { return uuid.toString(QUuid::Id128); }

namespace {
// The stored form itself: "YYYY-MM-DD HH:MM:SS" with an optional six-digit non-zero fraction.
bool is_canonical_datetime(const std::string& t) {
    if (t.size() != 19 && t.size() != 26) return false;
    static constexpr char shape[] = "dddd-dd-dd dd:dd:dd.dddddd";
    for (size_t i = 0; i < t.size(); ++i) {
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(t[i])) : t[i] != shape[i]) return false;
    }
    const auto num = [&](size_t at, size_t n) {
        int v = 0;
        for (size_t i = at; i < at + n; ++i) v = v * 10 + (t[i] - '0');
        return v;
    };
    const int month = num(5, 2), day = num(8, 2);
    if (month < 1 || month > 12 || day < 1 || day > 28 || num(11, 2) > 23 || num(14, 2) > 59 || num(17, 2) > 59)
        return false;  // days past 28 take the full check
    return t.size() == 19 || t.compare(20, 6, "000000") != 0;
}
}  // namespace

std::optional<std::string> normalize_datetime(const std::string& text) {
    if (is_canonical_datetime(text)) return text;
    static const QRegularExpression re(
        R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?: (\d{1,2}):(\d{1,2}):(\d{1,2})(?:\.(\d{1,6}))?)?$)");
    const auto m = re.match(QString::fromStdString(text));
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const int h = m.captured(4).toInt(), mi = m.captured(5).toInt(), s = m.captured(6).toInt();
    if (!date.isValid() || h > 23 || mi > 59 || s > 59) return std::nullopt;
    QString frac = m.captured(7);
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
    uint64_t ts = static_cast<uint64_t>(
                      duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100) +
                  0x01B21DD213814000ULL;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (ts <= last) ts = last + 1;
        last = ts;
    }
    QRandomGenerator* rng = QRandomGenerator::system();
    const quint32 clock_seq = rng->generate() & 0x3FFF;
    const quint64 node = (rng->generate64() & 0xFFFFFFFFFFFFULL) | 0x010000000000ULL;  // multicast bit
    return QUuid(static_cast<uint>(ts & 0xFFFFFFFF), static_cast<ushort>((ts >> 32) & 0xFFFF),
                 static_cast<ushort>(((ts >> 48) & 0x0FFF) | 0x1000),
                 static_cast<uchar>(((clock_seq >> 8) & 0x3F) | 0x80), static_cast<uchar>(clock_seq & 0xFF),
                 static_cast<uchar>(node >> 40), static_cast<uchar>(node >> 32), static_cast<uchar>(node >> 24),
                 static_cast<uchar>(node >> 16), static_cast<uchar>(node >> 8), static_cast<uchar>(node));
}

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
            if (text.size() == 32) return text;
            if (auto uuid = parse_uuid(text)) return uuid_stored_form(*uuid);
            return text;
        }
        case K::JSON:
            return json_text(value);
        case K::DateTime:
            if (value.is_string()) {
                const std::string& text = value.get_ref<const std::string&>();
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

Json new_record(const ModelMeta& model, const Json& data) {
    Json values = Json::object();
    for (const Column& c : model.columns)
        if (c.default_kind == DefaultKind::Value) values[c.name] = c.default_value;
    for (const Column& c : model.columns)
        if (c.default_kind == DefaultKind::Now) values[c.name] = now_datetime_text();
    if (data.is_object())
        for (const auto& [key, value] : data.items())
            if (model.has_column(key)) values[key] = value;
    Json row = Json::object();
    for (const Column& c : model.columns)
        if (auto it = values.find(c.name); it != values.end()) row[c.name] = *it;
    return row;
}

// ---- records ------------------------------------------------------------------------------------

namespace {

std::optional<qint64> opt_int(const Json& row, const char* key) {
    auto it = row.find(key);
    if (it == row.end() || !it->is_number()) return std::nullopt;
    return integer_value(*it);
}

QString text_of(const Json& row, const char* key) {
    auto it = row.find(key);
    if (it == row.end() || it->is_null()) return {};
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

std::optional<QString> opt_text(const Json& row, const char* key) {
    auto it = row.find(key);
    if (it == row.end() || it->is_null()) return std::nullopt;
    return text_of(row, key);
}

bool flag(const Json& row, const char* key, bool fallback) {
    auto it = row.find(key);
    if (it == row.end() || it->is_null()) return fallback;
    return truth(*it);
}

Json json_of(const Json& row, const char* key, Json fallback) {
    auto it = row.find(key);
    if (it == row.end() || it->is_null()) return fallback;
    return *it;
}

std::optional<QUuid> opt_uuid(const Json& row, const char* key) {
    auto it = row.find(key);
    if (it == row.end() || !it->is_string()) return std::nullopt;
    return parse_uuid(QString::fromStdString(it->get<std::string>()));
}

Json opt_json(const std::optional<qint64>& v) { return v ? Json(*v) : Json(nullptr); }
Json opt_json(const std::optional<int>& v) { return v ? Json(*v) : Json(nullptr); }
Json opt_json(const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(nullptr); }
Json opt_json(const std::optional<QUuid>& v) {
    return v ? Json(v->toString(QUuid::WithoutBraces).toStdString()) : Json(nullptr);
}


}  // namespace

Json User::as_dict() const {
    return Json{{"id", opt_json(id)},
                {"username", opt_json(username)},
                {"device_uuid", opt_json(device_uuid)},
                {"token", opt_json(token)}};
}

QString User::describe() const {
    return QString("User(id=%1, username=%2, device_uuid=%3, token=%4)")
        .arg(id ? QString::number(*id) : "None", username.value_or("None"),
             device_uuid ? device_uuid->toString(QUuid::WithoutBraces) : "None", token ? "***" : "None");
}

User User::from_row(const Json& row) {
    return User{opt_int(row, "id"), opt_text(row, "username"), opt_uuid(row, "device_uuid"),
                opt_uuid(row, "token")};
}

Json Setting::as_dict() const {
    return Json{{"id", id},
                {"first_run", first_run},
                {"auto_sync", auto_sync},
                {"lang", lang.toStdString()},
                {"version", version.toStdString()},
                {"footswitch_settings", footswitch_settings},
                {"sound_settings", sound_settings},
                {"preferences", preferences}};
}

Setting Setting::from_row(const Json& row) {
    Setting s;
    s.id = opt_int(row, "id").value_or(0);
    s.first_run = flag(row, "first_run", true);
    s.auto_sync = flag(row, "auto_sync", false);
    s.lang = text_of(row, "lang");
    s.version = text_of(row, "version");
    s.footswitch_settings = json_of(row, "footswitch_settings", Json::object());
    s.sound_settings = json_of(row, "sound_settings", Json::object());
    s.preferences = json_of(row, "preferences", Json::object());
    return s;
}

namespace {
void append_value_text(std::string& out, const Json& v) {
    if (v.is_number_integer()) {
        char digits[24];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, v.get<int64_t>()).ptr);
    } else if (v.is_null()) {
        out += "None";
    } else if (v.is_boolean()) {
        out += v.get<bool>() ? "True" : "False";
    } else if (v.is_string()) {
        out += v.get_ref<const std::string&>();
    } else {
        out += v.dump();
    }
}
}  // namespace

std::string song_details_text(const Json& row) {
    using namespace std::string_view_literals;
    static const Json null_value = nullptr;
    // One pass over the members: a lookup per key would walk them four times.
    const Json *count_to = &null_value, *division = &null_value, *tempo_normal = &null_value,
               *tempo_concert = &null_value;
    if (row.is_object()) {
        for (const auto& [key, value] : row.get_ref<const Json::object_t&>()) {
            const std::string_view k = key;
            if (k == "count_to"sv) count_to = &value;
            else if (k == "division"sv) division = &value;
            else if (k == "tempo_normal"sv) tempo_normal = &value;
            else if (k == "tempo_concert"sv) tempo_concert = &value;
        }
    }
    const std::string* label = nullptr;
    if (!truth(*division)) label = MetronomeConst::division_label(MetronomeConst::DEFAULT_DIVISION);
    else if (division->is_number_integer()) label = MetronomeConst::division_label(static_cast<int>(division->get<int64_t>()));
    std::string out;
    out.reserve(40);
    append_value_text(out, *count_to);
    out += " | ";
    out += label ? std::string_view(*label) : "None"sv;
    out += " | ";
    append_value_text(out, *tempo_normal);
    out += " | ";
    append_value_text(out, *tempo_concert);
    return out;
}

QString song_details(const Json& row) { return QString::fromStdString(song_details_text(row)); }

QString playlist_details(const Json& row) {
    qsizetype count = 0;
    if (auto it = row.find("song_order"); it != row.end()) {
        if (it->is_array() || it->is_object()) count = static_cast<qsizetype>(it->size());
        else if (it->is_string()) count = QString::fromStdString(it->get<std::string>()).size();
    }
    return Trans::_("Songs") + ": " + QString::number(count);
}

void Song::add_details() { details = song_details(as_dict()); }

Json Song::as_dict() const {
    Json row{{"id", opt_json(id)},
             {"name", name.toStdString()},
             {"is_cover", is_cover},
             {"favorite", favorite},
             {"tempo_normal", tempo_normal},
             {"tempo_concert", tempo_concert},
             {"count_to", opt_json(count_to)},
             {"division", opt_json(division)},
             {"click_order", click_order},
             {"cdate", cdate.toStdString()},
             {"mdate", mdate.toStdString()}};
    if (details) row["details"] = details->toStdString();
    return row;
}

Song Song::from_row(const Json& row) {
    Song s;
    s.id = opt_int(row, "id");
    s.name = text_of(row, "name");
    s.is_cover = flag(row, "is_cover", false);
    s.favorite = flag(row, "favorite", false);
    s.tempo_normal = static_cast<int>(opt_int(row, "tempo_normal").value_or(0));
    s.tempo_concert = static_cast<int>(opt_int(row, "tempo_concert").value_or(0));
    if (auto v = opt_int(row, "count_to")) s.count_to = static_cast<int>(*v);
    if (auto v = opt_int(row, "division")) s.division = static_cast<int>(*v);
    s.click_order = json_of(row, "click_order", Json::array());
    s.cdate = text_of(row, "cdate");
    s.mdate = text_of(row, "mdate");
    if (auto it = row.find("details"); it != row.end() && it->is_string())
        s.details = QString::fromStdString(it->get<std::string>());
    return s;
}

void Playlist::add_details() { details = playlist_details(Json{{"song_order", song_order}}); }

Json Playlist::as_dict() const {
    Json row{{"id", opt_json(id)},
             {"name", name.toStdString()},
             {"description", description.toStdString()},
             {"image", Json::binary(std::vector<std::uint8_t>(image.begin(), image.end()))},
             {"song_order", song_order}};
    if (details) row["details"] = details->toStdString();
    return row;
}

Playlist Playlist::from_row(const Json& row) {
    Playlist p;
    p.id = opt_int(row, "id");
    p.name = text_of(row, "name");
    p.description = text_of(row, "description");
    if (auto it = row.find("image"); it != row.end()) {
        if (it->is_binary())
            p.image = QByteArray(reinterpret_cast<const char*>(it->get_binary().data()),
                                 static_cast<qsizetype>(it->get_binary().size()));
        else if (it->is_string())
            p.image = text_to_blob(it->get<std::string>());
    }
    p.song_order = json_of(row, "song_order", Json::array());
    if (auto it = row.find("details"); it != row.end() && it->is_string())
        p.details = QString::fromStdString(it->get<std::string>());
    return p;
}

std::vector<qint64> Playlist::song_ids() const {
    std::vector<qint64> ids;
    if (song_order.is_array())
        for (const Json& v : song_order)
            if (v.is_number_integer()) ids.push_back(v.get<qint64>());
    return ids;
}

// ---- connection ---------------------------------------------------------------------------------

namespace {

struct DbState {
    QString path;
    QString connection_name;
    int generation = 0;
    int tx_depth = 0;
};

DbState& db_state() {
    static DbState state;
    return state;
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

}  // namespace

QString user_data_dir() {
    QString base;
#if defined(Q_OS_WIN)
    base = qEnvironmentVariable("APPDATA");
#elif defined(Q_OS_MACOS)
    base = QDir::homePath() + "/Library/Application Support";
#else
    base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QDir::homePath() + "/.config";
#endif
    const QString dir = QDir(base).filePath("main");
    QDir().mkpath(dir);
    return dir;
}

void initialize_connection_to_db(const QString& persistent_folder) {
    DbState& st = db_state();
    const QString path = QDir(persistent_folder).filePath("rytmovex.db");
    debug_print("database_location", path);
    if (!st.connection_name.isEmpty()) {
        {
            QSqlDatabase old = QSqlDatabase::database(st.connection_name, false);
            old.close();
        }
        QSqlDatabase::removeDatabase(st.connection_name);
    }
    st.connection_name = QString("rvx_db_%1").arg(++st.generation);
    st.path = path;
    st.tx_depth = 0;
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", st.connection_name);
    db.setDatabaseName(path);
    db.setConnectOptions(QString("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeout::value().count()));
}

namespace {
std::atomic<std::chrono::milliseconds> g_busy_timeout{std::chrono::milliseconds(5000)};
}

std::chrono::milliseconds BusyTimeout::value() { return g_busy_timeout.load(); }

std::chrono::milliseconds BusyTimeout::exchange(std::chrono::milliseconds timeout) {
    return g_busy_timeout.exchange(timeout);
}

QString database_path() { return db_state().path; }

void close_database_connection() {
    const DbState& st = db_state();
    if (st.connection_name.isEmpty()) return;
    QSqlDatabase db = QSqlDatabase::database(st.connection_name, false);
    db.close();
}

namespace {
// The database logger in debug mode: each statement as it starts, without its bound values.
void trace_statements(const QSqlDatabase& db) {
    if (!lc_db().isDebugEnabled()) return;
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0) return;
    sqlite3* raw = *static_cast<sqlite3* const*>(handle.data());
    sqlite3_trace_v2(
        raw, SQLITE_TRACE_STMT,
        [](unsigned, void*, void*, void* text) -> int {
            qCDebug(lc_db).noquote() << static_cast<const char*>(text);
            return 0;
        },
        nullptr);
}
}  // namespace

QSqlDatabase database_connection() {
    const DbState& st = db_state();
    if (st.connection_name.isEmpty()) throw DatabaseError("Cannot use uninitialized Proxy.");
    QSqlDatabase db = QSqlDatabase::database(st.connection_name, false);
    if (db.isOpen()) return db;
    // The file holds the account token: create it for its owner only, and tighten an older one.
    QFile file(st.path);
    if (!file.exists()) {
        file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly);
        file.close();
    } else if (file.permissions() & ~(kOwnerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) {
        file.setPermissions(file.permissions() & (kOwnerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                  QFileDevice::ExeOwner | QFileDevice::ExeUser));
    }
    if (!db.open()) raise_qt_error(db.lastError());
    trace_statements(db);
    return db;
}

namespace {

struct ExecResult {
    std::vector<std::vector<QVariant>> rows;
    qint64 affected = 0;
    QVariant last_id;
};

ExecResult run_sql(const QString& sql, const QVariantList& binds, bool want_rows = true) {
    QSqlDatabase db = database_connection();
    ExecResult result;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) raise_qt_error(query.lastError());
    for (const QVariant& v : binds) query.addBindValue(v);
    if (!query.exec()) raise_qt_error(query.lastError());
    if (query.isSelect() && want_rows) {
        const int n = query.record().count();
        while (query.next()) {
            std::vector<QVariant> row;
            row.reserve(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) row.push_back(query.value(i));
            result.rows.push_back(std::move(row));
        }
        if (query.lastError().isValid()) raise_qt_error(query.lastError());
    } else {
        result.affected = query.numRowsAffected();
        result.last_id = query.lastInsertId();
    }
    return result;
}

}  // namespace

std::vector<std::vector<QVariant>> execute_sql(const QString& sql, const QVariantList& binds) {
    return run_sql(sql, binds).rows;
}

Transaction::Transaction() : depth_(db_state().tx_depth) {
    execute_sql(depth_ == 0 ? QString("BEGIN IMMEDIATE") : QString("SAVEPOINT rvx_sp_%1").arg(depth_));
    ++db_state().tx_depth;
}

void Transaction::commit() {
    if (done_) return;
    execute_sql(depth_ == 0 ? QString("COMMIT") : QString("RELEASE rvx_sp_%1").arg(depth_));
    done_ = true;
    --db_state().tx_depth;
}

Transaction::~Transaction() {
    if (done_) return;
    --db_state().tx_depth;
    try {
        if (depth_ == 0) {
            execute_sql("ROLLBACK");
        } else {
            execute_sql(QString("ROLLBACK TO rvx_sp_%1").arg(depth_));
            execute_sql(QString("RELEASE rvx_sp_%1").arg(depth_));
        }
    } catch (const DatabaseError&) {
        // The engine may already have rolled back (full disk, I/O error).
    }
}

// ---- tables -------------------------------------------------------------------------------------

bool table_exists(const ModelMeta& model) {
    return !execute_sql("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?",
                        {QString::fromStdString(model.table)})
                .empty();
}

void create_table(const ModelMeta& model) {
    QStringList defs;
    for (const Column& c : model.columns) {
        QString def = quoted(c.name) + ' ' + QString::fromStdString(c.declared_type);
        if (!c.nullable) def += " NOT NULL";
        if (c.kind == ColumnKind::Auto) def += " PRIMARY KEY";
        defs << def;
    }
    execute_sql("CREATE TABLE IF NOT EXISTS " + quoted(model.table) + " (" + defs.join(", ") + ")");
    for (const Column& c : model.columns)
        if (c.unique)
            execute_sql("CREATE UNIQUE INDEX IF NOT EXISTS " + quoted(model.table + "_" + c.name) + " ON " +
                        quoted(model.table) + " (" + quoted(c.name) + ")");
}

std::vector<std::string> stored_columns(const std::string& table) {
    std::vector<std::string> names;
    for (const auto& row : execute_sql("PRAGMA table_info(" + quoted(table) + ")"))
        names.push_back(row.at(1).toString().toStdString());
    return names;
}

// ---- structure check and migration --------------------------------------------------------------

namespace {

QString python_list(const std::vector<std::string>& names) {
    QStringList parts;
    for (const auto& n : names) parts << "'" + QString::fromStdString(n) + "'";
    return "[" + parts.join(", ") + "]";
}

// Splits the column list of a CREATE TABLE at its top-level commas.
QStringList split_definitions(const QString& body) {
    QStringList out;
    QString current;
    int depth = 0;
    QChar quote;
    for (QChar ch : body) {
        if (!quote.isNull()) {
            current += ch;
            if (ch == quote) quote = QChar();
            continue;
        }
        if (ch == '\'' || ch == '"' || ch == '`') quote = ch;
        else if (ch == '[') quote = ']';
        else if (ch == '(') ++depth;
        else if (ch == ')') --depth;
        if (ch == ',' && depth == 0) {
            out << current.trimmed();
            current.clear();
        } else {
            current += ch;
        }
    }
    if (!current.trimmed().isEmpty()) out << current.trimmed();
    return out;
}

QString definition_name(const QString& def) {
    QString first = def.trimmed();
    if (first.isEmpty()) return {};
    const QChar open = first.at(0);
    if (open == '"' || open == '`' || open == '[' || open == '\'') {
        const QChar close = open == '[' ? QChar(']') : open;
        const int end = first.indexOf(close, 1);
        return first.mid(1, end < 0 ? -1 : end - 1);
    }
    const int space = first.indexOf(QRegularExpression("\\s"));
    return space < 0 ? first : first.left(space);
}

// Rebuilds the table so that column becomes NOT NULL; rows, other columns and indexes are kept.
// Runs inside the caller's transaction.
void rebuild_not_null(const std::string& table, const std::string& column) {
    const QString tmp = quoted(table + "__tmp__");
    const QString name = QString::fromStdString(table);
    execute_sql("DROP TABLE IF EXISTS " + tmp);
    const auto table_sql = execute_sql("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", {name});
    if (table_sql.empty()) throw OperationalError("no such table: " + table, 1);
    std::vector<QString> index_sql;
    for (const auto& row : execute_sql(
             "SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL", {name}))
        index_sql.push_back(row.at(0).toString());

    const QString create = table_sql.front().at(0).toString();
    const int open = create.indexOf('(');
    const int close = create.lastIndexOf(')');
    if (open < 0 || close < open) throw OperationalError("cannot read the declaration of table " + table, 1);
    QStringList defs = split_definitions(create.mid(open + 1, close - open - 1));
    for (QString& def : defs)
        if (definition_name(def) == QString::fromStdString(column)) def += " NOT NULL";

    QStringList cols;
    for (const auto& c : stored_columns(table)) cols << quoted(c);
    execute_sql("CREATE TABLE " + tmp + " (" + defs.join(", ") + ")");
    execute_sql("INSERT INTO " + tmp + " (" + cols.join(", ") + ") SELECT " + cols.join(", ") + " FROM " +
                quoted(table));
    execute_sql("DROP TABLE " + quoted(table));
    execute_sql("ALTER TABLE " + tmp + " RENAME TO " + quoted(table));
    for (const QString& sql : index_sql) execute_sql(sql);
}

}  // namespace

void add_column(const ModelMeta& model, const std::string& column_name) {
    const Column& c = model.column(column_name);
    if (!c.nullable && !c.has_default()) throw DatabaseError(c.name + " is not null but has no default");
    Transaction tx;
    execute_sql("ALTER TABLE " + quoted(model.table) + " ADD COLUMN " + quoted(c.name) + ' ' +
                QString::fromStdString(c.declared_type));
    if (!c.nullable) {
        execute_sql("UPDATE " + quoted(model.table) + " SET " + quoted(c.name) + " = " +
                        (c.is_json() ? "json(?)" : "?"),
                    {to_db(c, c.new_value())});
        rebuild_not_null(model.table, c.name);
    }
    tx.commit();
}

void _verify_structure(const ModelMeta& model) {
    const std::vector<std::string> present = stored_columns(model.table);
    std::vector<std::string> missing;
    for (const Column& c : model.columns)
        if (std::find(present.begin(), present.end(), c.name) == present.end()) missing.push_back(c.name);
    if (missing.empty()) return;
    debug_print("Missing columns, need to make migration:");
    debug_print(python_list(missing));
    for (const std::string& name : missing) {
        debug_print(model.table, name);
        add_column(model, name);
    }
}

void validate_database() {
    for (const ModelMeta* model : all_models()) _verify_structure(*model);
}

// ---- save and select ----------------------------------------------------------------------------

namespace {

int save_once(const ModelMeta& model, Json& row, bool force_insert) {
    const auto id_it = row.find("id");
    const bool has_id = id_it != row.end() && !id_it->is_null();
    QStringList names, values;
    QVariantList binds;
    if (has_id && !force_insert) {
        for (const Column& c : model.columns) {
            if (c.kind == ColumnKind::Auto) continue;
            auto it = row.find(c.name);
            if (it == row.end()) continue;
            names << quoted(c.name) + " = " + (c.is_json() ? "json(?)" : "?");
            binds << to_db(c, *it);
        }
        if (names.isEmpty()) return 0;
        binds << to_db(model.column("id"), *id_it);
        return static_cast<int>(run_sql("UPDATE " + quoted(model.table) + " SET " + names.join(", ") +
                                            " WHERE \"id\" = ?",
                                        binds, false)
                                    .affected);
    }
    for (const Column& c : model.columns) {
        auto it = row.find(c.name);
        if (it == row.end() || (c.kind == ColumnKind::Auto && it->is_null())) continue;
        names << quoted(c.name);
        values << (c.is_json() ? "json(?)" : "?");
        binds << to_db(c, *it);
    }
    const QString sql = names.isEmpty() ? "INSERT INTO " + quoted(model.table) + " DEFAULT VALUES"
                                        : "INSERT INTO " + quoted(model.table) + " (" + names.join(", ") +
                                              ") VALUES (" + values.join(", ") + ")";
    const ExecResult result = run_sql(sql, binds, false);
    if (!has_id) row["id"] = static_cast<int64_t>(result.last_id.toLongLong());
    return 1;
}

}  // namespace

std::optional<int> save(const ModelMeta& model, Json& row, bool force_insert) {
    try {
        return save_once(model, row, force_insert);
    } catch (const IntegrityError& e) {
        debug_print(e.what());
        return std::nullopt;
    } catch (const OperationalError& e) {
        const std::string text = e.what();
        if (text.find("has no column named") == std::string::npos) throw;
        const std::string name = text.substr(text.find_last_of(' ') + 1);
        if (!model.has_column(name)) throw;
        debug_print("Adding column '" + name + "' to model '" + model.table + "'");
        add_column(model, name);
        debug_print("column '" + name + "' addded");
    }
    return save_once(model, row, force_insert);
}

namespace {

// The raw handle of the shared connection. List reads step through SQLite directly: the row-by-row
// QVariant path costs more than the whole list may take.
sqlite3* raw_handle() {
    QSqlDatabase db = database_connection();
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0) throw DatabaseError("not an SQLite connection");
    return *static_cast<sqlite3* const*>(handle.data());
}

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

[[noreturn]] void raise_handle_error(sqlite3* db, int code) { raise_sqlite_error(code, sqlite3_errmsg(db)); }

void bind_value(sqlite3* db, sqlite3_stmt* stmt, int index, const QVariant& v) {
    int rc;
    if (v.isNull()) {
        rc = sqlite3_bind_null(stmt, index);
    } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Bool) {
        rc = sqlite3_bind_int64(stmt, index, v.toLongLong());
    } else if (v.typeId() == QMetaType::Double) {
        rc = sqlite3_bind_double(stmt, index, v.toDouble());
    } else if (v.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = v.toByteArray();
        rc = sqlite3_bind_blob64(stmt, index, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                                 SQLITE_TRANSIENT);
    } else {
        const QByteArray text = v.toString().toUtf8();
        rc = sqlite3_bind_text64(stmt, index, text.constData(), static_cast<sqlite3_uint64>(text.size()),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    if (rc != SQLITE_OK) raise_handle_error(db, rc);
}

std::string column_text(sqlite3_stmt* stmt, int i) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, i))) : std::string();
}

// Click patterns and song orders are compact lists of small integers (json() stored them without
// blanks); they are read here without the general parser. Anything else returns false.
bool parse_int_list(const char* p, size_t n, Json& out) {
    if (n < 2 || p[0] != '[' || p[n - 1] != ']') return false;
    out = Json::array();
    auto& items = out.get_ref<Json::array_t&>();
    items.reserve(static_cast<size_t>(std::count(p, p + n, ',')) + 1);
    size_t i = 1;
    if (i == n - 1) return true;
    while (i < n - 1) {
        bool negative = false;
        if (p[i] == '-') {
            negative = true;
            ++i;
        }
        const size_t start = i;
        int64_t v = 0;
        while (i < n - 1 && p[i] >= '0' && p[i] <= '9' && i - start < 18) v = v * 10 + (p[i++] - '0');
        if (i == start || (p[start] == '0' && i - start > 1)) return false;
        items.emplace_back(negative ? -v : v);
        if (i == n - 1) return true;
        if (p[i] != ',') return false;
        ++i;
    }
    return false;
}

Json read_column(const Column& column, sqlite3_stmt* stmt, int i) {
    const int type = sqlite3_column_type(stmt, i);
    if (type == SQLITE_NULL) return nullptr;
    switch (column.kind) {
        case K::Auto:
        case K::Integer:
        case K::SmallInteger:
            if (type == SQLITE_INTEGER) return static_cast<int64_t>(sqlite3_column_int64(stmt, i));
            if (type == SQLITE_FLOAT) {
                const double v = sqlite3_column_double(stmt, i);
                if (const auto n = integer_part(v)) return *n;
                return v;
            }
            return column_text(stmt, i);
        case K::Boolean:
            return sqlite3_column_int64(stmt, i) != 0;
        case K::Char:
            return column_text(stmt, i);
        case K::JSON: {
            const auto* raw = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            if (Json list; raw && parse_int_list(raw, static_cast<size_t>(sqlite3_column_bytes(stmt, i)), list))
                return list;
            std::string text = column_text(stmt, i);
            if (std::optional<Json> parsed = parse_json_limited(text)) return std::move(*parsed);
            return text;
        }
        case K::DateTime: {
            std::string text = column_text(stmt, i);
            if (is_canonical_datetime(text)) return Json(std::move(text));
            if (auto normal = normalize_datetime(text)) return *normal;
            return text;
        }
        case K::Blob: {
            const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, i));
            const int n = sqlite3_column_bytes(stmt, i);
            return Json::binary(std::vector<std::uint8_t>(data, data + n));
        }
        case K::UUID:
            return from_db(column, QString::fromStdString(column_text(stmt, i)));
    }
    return nullptr;
}

}  // namespace

std::vector<Json> select_rows(const ModelMeta& model, const QString& where_sql, const QVariantList& binds,
                              const QString& order_sql, int limit) {
    QStringList cols;
    for (const Column& c : model.columns) cols << quoted(c.name);
    QString sql = "SELECT " + cols.join(", ") + " FROM " + quoted(model.table);
    if (!where_sql.isEmpty()) sql += " WHERE " + where_sql;
    if (!order_sql.isEmpty()) sql += " ORDER BY " + order_sql;
    if (limit >= 0) sql += QString(" LIMIT %1").arg(limit);

    sqlite3* db = raw_handle();
    Statement st;
    const QByteArray text = sql.toUtf8();
    int rc = sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &st.stmt, nullptr);
    if (rc != SQLITE_OK) raise_handle_error(db, rc);
    for (int i = 0; i < binds.size(); ++i) bind_value(db, st.stmt, i + 1, binds[i]);

    std::vector<Json> rows;
    const int n = static_cast<int>(model.columns.size());
    while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
        Json row = Json::object();
        auto& members = row.get_ref<Json::object_t&>();
        members.reserve(static_cast<size_t>(n) + 1);  // room for "details"
        for (int i = 0; i < n; ++i)
            members.emplace_back(model.columns[static_cast<size_t>(i)].name,
                                 read_column(model.columns[static_cast<size_t>(i)], st.stmt, i));
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) raise_handle_error(db, rc);
    return rows;
}

Json get_row(const ModelMeta& model, const QString& where_sql, const QVariantList& binds) {
    auto rows = select_rows(model, where_sql, binds, {}, 1);
    if (rows.empty()) throw DoesNotExist(model.class_name);
    return std::move(rows.front());
}

}  // namespace rvx
