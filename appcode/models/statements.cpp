// The record save and the reads of rows, stepped through SQLite on the connection's own handle.
#include "appcode/models.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <sqlite3.h>
#include <algorithm>

#include "appcode/models/internal.h"
#include "appcode/utils/misc.h"

namespace rvx {

using namespace models_detail;

namespace {

using K = ColumnKind;

// Chooses the statement by the id: a non-null id without force_insert means UPDATE, anything else
// INSERT. The columns come from the model and not from the row, so extra keys such as "details"
// never reach the SQL. Returns the number of rows changed, where 0 from an UPDATE can mean that no
// row has this id.
int save_once(const ModelMeta& model, Json& row, bool force_insert) {
    const auto id_it = row.find("id");
    const bool has_id = id_it != row.end() && !id_it->is_null();
    QStringList names, values;
    QVariantList binds;
    if (has_id && !force_insert) {
        for (const Column& c : model.columns) {
            if (c.kind == ColumnKind::Auto) continue;
            auto it = row.find(c.name);
            // A column absent from the row keeps its stored value, which allows partial updates. A
            // column present with null is different: it is written as NULL.
            if (it == row.end()) continue;
            // json() makes SQLite check the text and store it without blanks, the form
            // parse_int_list() needs for its quick path. Names and binds grow together, so each
            // placeholder keeps its value.
            names << quoted(c.name) + " = " + (c.is_json() ? "json(?)" : "?");
            binds << to_db(c, *it);
        }
        // A row holding nothing but its id would give an UPDATE with an empty SET list, which is
        // not valid SQL.
        if (names.isEmpty()) return 0;
        // The id goes last because its placeholder in the WHERE clause follows all those of the
        // SET list.
        binds << to_db(model.column("id"), *id_it);
        return static_cast<int>(run_sql("UPDATE " + quoted(model.table) + " SET " + names.join(", ") +
                                            " WHERE \"id\" = ?",
                                        binds, false)
                                    .affected);
    }
    for (const Column& c : model.columns) {
        auto it = row.find(c.name);
        // A null id is left out so that SQLite assigns one. A given id, as with force_insert, is
        // inserted like any other column.
        if (it == row.end() || (c.kind == ColumnKind::Auto && it->is_null())) continue;
        names << quoted(c.name);
        values << (c.is_json() ? "json(?)" : "?");
        binds << to_db(c, *it);
    }
    // SQL does not allow empty column and value lists, so a row without usable columns needs the
    // DEFAULT VALUES form.
    const QString sql = names.isEmpty() ? "INSERT INTO " + quoted(model.table) + " DEFAULT VALUES"
                                        : "INSERT INTO " + quoted(model.table) + " (" + names.join(", ") +
                                              ") VALUES (" + values.join(", ") + ")";
    const ExecResult result = run_sql(sql, binds, false);
    // Puts the new id into the caller's row, so that saving the same row again updates it instead
    // of inserting a second one.
    if (!has_id) row["id"] = static_cast<int64_t>(result.last_id.toLongLong());
    return 1;
}

}  // namespace

// An empty result means that a constraint or a value's type was refused; the message goes to the
// debug output. A missing column known to the model is added to the table and the save repeated
// once. Other errors reach the caller.
std::optional<int> save(const ModelMeta& model, Json& row, bool force_insert) {
    try {
        return save_once(model, row, force_insert);
    } catch (const IntegrityError& e) {
        debug_print(e.what());
        return std::nullopt;
    } catch (const OperationalError& e) {
        const std::string text = e.what();
        // Matches messages such as "table song has no column named mdate"; the text after the last
        // space, here "mdate", is the column. Any other operational error is passed on unchanged.
        if (text.find("has no column named") == std::string::npos) throw;
        const std::string name = text.substr(text.find_last_of(' ') + 1);
        // Only columns the model describes may be added, since add_column() works from that
        // description.
        if (!model.has_column(name)) throw;
        debug_print("Adding column '" + name + "' to model '" + model.table + "'");
        add_column(model, name);
        debug_print("column '" + name + "' addded");
    }
    // The first attempt threw before it could write an id into row, so the row is still as the
    // caller gave it. This call stands outside the try block: whatever it throws goes to the
    // caller, and there is no third attempt.
    return save_once(model, row, force_insert);
}

namespace {

// The raw handle of the shared connection. List reads step through SQLite directly: the row-by-row
// QVariant path costs more than the whole list may take.
sqlite3* raw_handle() {
    QSqlDatabase db = database_connection();
    const QVariant handle = db.driver()->handle();
    // The type name is checked before the cast, because data() gives an untyped address. What lies
    // there is the pointer itself, hence the extra dereference below. The connection keeps
    // ownership of the handle; do not close it here.
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0) throw DatabaseError("not an SQLite connection");
    return *static_cast<sqlite3* const*>(handle.data());
}

// Finalizes the statement on every way out, exceptions included. Finalizing a null pointer does
// nothing, so a failed prepare needs no special case.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

[[noreturn]] void raise_handle_error(sqlite3* db, int code) { raise_sqlite_error(code, sqlite3_errmsg(db)); }

// Picks the SQLite type from the variant's own type; types not listed are bound as UTF-8 text. The
// index counts from 1. Booleans go in as the integers 0 and 1.
void bind_value(sqlite3* db, sqlite3_stmt* stmt, int index, const QVariant& v) {
    int rc;
    if (v.isNull()) {
        rc = sqlite3_bind_null(stmt, index);
    } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Bool) {
        rc = sqlite3_bind_int64(stmt, index, v.toLongLong());
    } else if (v.typeId() == QMetaType::Double) {
        rc = sqlite3_bind_double(stmt, index, v.toDouble());
    } else if (v.typeId() == QMetaType::QByteArray) {
        // The byte array ends with this block, before the statement is stepped, so
        // SQLITE_TRANSIENT is needed to make SQLite take its own copy. The same holds for the text
        // below.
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

// The text must be fetched before its length: the first call may convert the value to UTF-8, and
// the byte count then belongs to that form. A NULL gives an empty string, and zero bytes inside
// the text are kept.
std::string column_text(sqlite3_stmt* stmt, int i) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, i))) : std::string();
}

// Click patterns and song orders are compact lists of small integers (json() stored them without
// blanks); they are read here without the general parser. Anything else returns false.
bool parse_int_list(const char* p, size_t n, Json& out) {
    if (n < 2 || p[0] != '[' || p[n - 1] != ']') return false;
    out = Json::array();
    // Fills out directly, so after a false result it may hold part of a list and must be ignored.
    auto& items = out.get_ref<Json::array_t&>();
    // One more than the number of commas: "[1,-2]" has one comma and room is made for two items.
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
        // At most 18 digits are read, and 999999999999999999 is well below the 64-bit limit, so v
        // cannot overflow. A 19th digit is then found where a comma must stand, and the text goes
        // to the general parser.
        int64_t v = 0;
        while (i < n - 1 && p[i] >= '0' && p[i] <= '9' && i - start < 18) v = v * 10 + (p[i++] - '0');
        // Refuses a missing number, as in "[,1]" or "[-]", and a leading zero such as "07", which
        // JSON does not allow.
        if (i == start || (p[start] == '0' && i - start > 1)) return false;
        items.emplace_back(negative ? -v : v);
        if (i == n - 1) return true;
        if (p[i] != ',') return false;
        ++i;
    }
    // Reached after a trailing comma, as in "[1,]".
    return false;
}

// Does for a statement's column what from_db() does for a QVariant, without building one except
// for UUIDs. A NULL gives null for every kind of column.
Json read_column(const Column& column, sqlite3_stmt* stmt, int i) {
    // Must come before any of the reads below: they may convert the value, and SQLite does not
    // define the type it reports after a conversion.
    const int type = sqlite3_column_type(stmt, i);
    if (type == SQLITE_NULL) return nullptr;
    switch (column.kind) {
        case K::Auto:
        case K::Integer:
        case K::SmallInteger:
            if (type == SQLITE_INTEGER) return static_cast<int64_t>(sqlite3_column_int64(stmt, i));
            if (type == SQLITE_FLOAT) {
                const double v = sqlite3_column_double(stmt, i);
                // A float in an integer column loses its fraction, so 120.5 reads as 120. One
                // whose whole part does not fit 64 bits stays a float.
                if (const auto n = integer_part(v)) return *n;
                return v;
            }
            return column_text(stmt, i);
        case K::Boolean:
            return sqlite3_column_int64(stmt, i) != 0;
        case K::Char:
            return column_text(stmt, i);
        case K::JSON: {
            // Tries the short integer-list form first and the general parser after it. Text that
            // neither can read is returned as a plain string, so a damaged value does not make the
            // whole read fail.
            const auto* raw = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            if (Json list; raw && parse_int_list(raw, static_cast<size_t>(sqlite3_column_bytes(stmt, i)), list))
                return list;
            std::string text = column_text(stmt, i);
            if (std::optional<Json> parsed = parse_json_limited(text)) return std::move(*parsed);
            return text;
        }
        case K::DateTime: {
            std::string text = column_text(stmt, i);
            // Texts already in normal form skip the regular expression in normalize_datetime().
            // Text that cannot be read as a date is returned as stored.
            if (is_canonical_datetime(text)) return Json(std::move(text));
            if (auto normal = normalize_datetime(text)) return *normal;
            return text;
        }
        case K::Blob: {
            // SQLite gives a null pointer for a blob of no bytes; the length is then 0 and the
            // empty range makes an empty binary value.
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

namespace {

// The WHERE and ORDER BY parts go into the SQL as they are given; values belong in binds, one for
// each question mark, in order. A negative limit means no limit, while 0 gives no rows.
std::vector<Json> select_of(const ModelMeta& model, const std::vector<const Column*>& columns, const QString& where_sql,
                            const QVariantList& binds, const QString& order_sql, int limit) {
    QStringList cols;
    for (const Column* c : columns) cols << quoted(c->name);
    QString sql = "SELECT " + cols.join(", ") + " FROM " + quoted(model.table);
    if (!where_sql.isEmpty()) sql += " WHERE " + where_sql;
    if (!order_sql.isEmpty()) sql += " ORDER BY " + order_sql;
    if (limit >= 0) sql += QString(" LIMIT %1").arg(limit);

    sqlite3* db = raw_handle();
    Statement st;
    const QByteArray text = sql.toUtf8();
    int rc = sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &st.stmt, nullptr);
    if (rc != SQLITE_OK) raise_handle_error(db, rc);
    // SQLite numbers its parameters from 1, the list from 0.
    for (int i = 0; i < binds.size(); ++i) bind_value(db, st.stmt, i + 1, binds[i]);

    std::vector<Json> rows;
    const int n = static_cast<int>(columns.size());
    while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
        Json row = Json::object();
        auto& members = row.get_ref<Json::object_t&>();
        members.reserve(static_cast<size_t>(n) + 1);  // room for "details"
        for (int i = 0; i < n; ++i) {
            const Column& c = *columns[static_cast<size_t>(i)];
            // Appends without looking for an existing key, which keeps wide rows cheap but needs
            // distinct column names. The members follow the order of the selected columns.
            members.emplace_back(c.name, read_column(c, st.stmt, i));
        }
        rows.push_back(std::move(row));
    }
    // The loop also ends on an error, for example a locked database. Without this check the rows
    // read so far would pass for the complete result.
    if (rc != SQLITE_DONE) raise_handle_error(db, rc);
    return rows;
}

}  // namespace

std::vector<Json> select_rows(const ModelMeta& model, const QString& where_sql, const QVariantList& binds,
                              const QString& order_sql, int limit) {
    std::vector<const Column*> columns;
    for (const Column& c : model.columns) columns.push_back(&c);
    return select_of(model, columns, where_sql, binds, order_sql, limit);
}

// Throws DoesNotExist when nothing matches, so callers need no empty case. No order is set: if
// several rows match, which one comes back is up to SQLite.
Json get_row(const ModelMeta& model, const QString& where_sql, const QVariantList& binds) {
    auto rows = select_rows(model, where_sql, binds, {}, 1);
    if (rows.empty()) throw DoesNotExist(model.class_name);
    return std::move(rows.front());
}

// The row has just the named columns, in the order asked for. An unknown name throws out_of_range
// from column() before any SQL runs; an empty match throws DoesNotExist.
Json get_row_columns(const ModelMeta& model, const std::vector<std::string>& names, const QString& where_sql,
                     const QVariantList& binds) {
    std::vector<const Column*> columns;
    for (const std::string& name : names) columns.push_back(&model.column(name));
    auto rows = select_of(model, columns, where_sql, binds, {}, 1);
    if (rows.empty()) throw DoesNotExist(model.class_name);
    return std::move(rows.front());
}
}  // namespace rvx
