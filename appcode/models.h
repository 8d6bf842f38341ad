#pragma once
// The local database: column descriptions of the four tables, the records read from them, the
// shared connection, the structure check with column migration, and the record save. Defined in
// appcode/models/, one file per job: schema, values, records, connection, migration, statements.
//
// Field dictionaries (a record's values by column name, in column order) are rvx::Json objects:
// integers and booleans as JSON numbers and booleans, texts as strings, JSON columns as the parsed
// value, date-times as their stored text "YYYY-MM-DD HH:MM:SS.ffffff", UUIDs as the hyphenated
// lower-case text, blobs as JSON binary values, empty values as null.
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "appcode/utils/json.h"
#include "appcode/utils/scoped_hook.h"

namespace rvx {

// ---- errors -------------------------------------------------------------------------------------

// Any failure of the database; the SQLite result code decides the subclass.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const std::string& message, int sqlite_code = -1)
        : std::runtime_error(message), sqlite_code_(sqlite_code) {}
    int sqlite_code() const { return sqlite_code_; }  // primary SQLite result code, -1 when none

private:
    int sqlite_code_;
};

// A single-row lookup found nothing; model() names the table.
class DoesNotExist : public DatabaseError {
public:
    explicit DoesNotExist(const std::string& model)
        : DatabaseError(model + " matching query does not exist."), model_(model) {}
    const std::string& model() const { return model_; }

private:
    std::string model_;
};

// A constraint refused the row (NOT NULL, unique name).
class IntegrityError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// The engine could not run the statement (missing column, busy, read-only, full disk, I/O).
class OperationalError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// Throws the member of the family that matches the SQLite result code (extended codes allowed).
[[noreturn]] void raise_sqlite_error(int code, const std::string& message);

// ---- column descriptions ------------------------------------------------------------------------

enum class ColumnKind { Auto, Integer, SmallInteger, Boolean, Char, UUID, JSON, DateTime, Blob };

// What a new record (or a row of a bulk insert) starts with when the caller gives no value.
enum class DefaultKind {
    None,   // nothing: the column stays out of the insert
    Value,  // the fixed value `default_value`
    Now,    // the local date and time when the record is built
};

struct Column {
    std::string name;
    ColumnKind kind;
    std::string declared_type;
    bool nullable;
    DefaultKind default_kind = DefaultKind::None;
    Json default_value = nullptr;
    bool unique = false;

    bool has_default() const { return default_kind != DefaultKind::None; }
    bool is_json() const { return kind == ColumnKind::JSON; }
    // The value a new record takes for this column, in field-dictionary form.
    Json new_value() const;
};

struct ModelMeta {
    std::string class_name;  // "User", "Setting", "Song", "Playlist"
    std::string table;       // "user", "setting", "song", "playlist"
    std::vector<Column> columns;

    const Column* find(const std::string& name) const;
    const Column& column(const std::string& name) const;  // throws std::out_of_range
    bool has_column(const std::string& name) const { return find(name) != nullptr; }
};

const ModelMeta& user_model();
const ModelMeta& setting_model();
const ModelMeta& song_model();
const ModelMeta& playlist_model();
// The four models in declaration order: User, Setting, Song, Playlist.
const std::vector<const ModelMeta*>& all_models();

// ---- stored forms -------------------------------------------------------------------------------

// Field-dictionary value -> the value bound to the statement (its stored form). An integer column
// takes integers, the integer part of other numbers, booleans and texts of digits, each within 64
// bits; anything else (a text such as "12abc", 1e300, a list) throws IntegrityError, so the row
// that would hold it is not written.
QVariant to_db(const Column& column, const Json& value);
// Column value read from SQLite -> field-dictionary value. A UUID column whose text is no UUID
// throws DatabaseError. A JSON column's text goes through parse_json_limited: one that is no JSON
// or nests too deep comes back as that text.
Json from_db(const Column& column, const QVariant& value);
// "YYYY-MM-DD HH:MM:SS.ffffff" of the local clock now (fraction left out when zero).
std::string now_datetime_text();
// The canonical text of a date-time text in one of the accepted forms, nullopt when it fits none.
std::optional<std::string> normalize_datetime(const std::string& text);
// A version-1 (time-based) UUID whose node id is random, as RFC 4122 section 4.5 allows.
QUuid uuid1();
// 32 lower-case hex digits, the stored form of a UUID.
QString uuid_stored_form(const QUuid& uuid);

// A new record's field dictionary: the defaults of the model (fixed values in column order, then
// the date-times), overridden by the columns that `data` names; keys that are no column are left
// out. The result is in column order.
Json new_record(const ModelMeta& model, const Json& data);

// ---- records ------------------------------------------------------------------------------------

struct User {
    std::optional<qint64> id;
    std::optional<QString> username;
    std::optional<QUuid> device_uuid;
    std::optional<QUuid> token;  // secret: never logged, see describe()

    // A token and a user name that is not empty.
    bool logged_in() const { return token.has_value() && username.has_value() && !username->isEmpty(); }
    Json as_dict() const;
    // Text for diagnostics with the token masked as "***".
    QString describe() const;
    static User from_row(const Json& row);
};

struct Setting {
    qint64 id = 0;
    bool first_run = true;
    bool auto_sync = false;
    QString lang;
    QString version;
    Json footswitch_settings = Json::object();
    Json sound_settings = Json::object();
    Json preferences = Json::object();

    Json as_dict() const;
    static Setting from_row(const Json& row);
};

struct Song {
    std::optional<qint64> id;  // empty for a record whose insert was refused
    QString name;
    bool is_cover = false;
    bool favorite = false;
    int tempo_normal = 0;
    int tempo_concert = 0;
    std::optional<int> count_to;
    std::optional<int> division;
    Json click_order = Json::array();
    QString cdate;
    QString mdate;
    std::optional<QString> details;  // display text, set by add_details(); never stored

    void add_details();
    // The field dictionary, plus "details" once add_details() ran.
    Json as_dict() const;
    static Song from_row(const Json& row);
};

struct Playlist {
    std::optional<qint64> id;
    QString name;
    QString description;
    QByteArray image;
    Json song_order = Json::array();  // song ids in play order
    std::optional<QString> details;

    void add_details();
    Json as_dict() const;
    static Playlist from_row(const Json& row);
    // The integer entries of song_order, in order.
    std::vector<qint64> song_ids() const;
};

// The display texts of list rows, from a field dictionary.
QString song_details(const Json& row);
std::string song_details_text(const Json& row);
QString playlist_details(const Json& row);

// ---- connection ---------------------------------------------------------------------------------

// The per-user data folder of the application (on Linux "main" under $XDG_CONFIG_HOME, or under
// ~/.config), created when missing.
QString user_data_dir();

// Binds the shared handle to "rytmovex.db" in persistent_folder. The file is opened (and created,
// readable by its owner only) by the first statement.
void initialize_connection_to_db(const QString& persistent_folder);
// How long a statement of a handle bound from now on waits for another connection's lock before it
// fails as busy: 5 s, unless a test installs another with ScopedBusyTimeout.
class BusyTimeout {
public:
    static std::chrono::milliseconds value();

private:
    static std::chrono::milliseconds exchange(std::chrono::milliseconds timeout);

public:
    using Scoped = ScopedHook<std::chrono::milliseconds, &BusyTimeout::exchange>;
};
using ScopedBusyTimeout = BusyTimeout::Scoped;
// The bound database file, empty before initialize_connection_to_db.
QString database_path();
// Closes the shared handle's connection, so the file is no longer held open; the next statement
// opens it again.
void close_database_connection();
// The open connection of the shared handle; throws DatabaseError before the handle is bound and
// the engine's error when the file cannot be opened.
QSqlDatabase database_connection();

// SQLite's quick check of the whole file: the structure of every table and index page, the free
// list and the row formats (not whether the indexes match their tables). Throws DatabaseError with
// SQLITE_CORRUPT and the first finding for a damaged file, the engine's own error for one it cannot
// read at all. As the first statement of a connection it also rolls back a hot journal.
void check_database_file();

// Runs one statement with bound values and returns its rows (each row's values in column order).
std::vector<std::vector<QVariant>> execute_sql(const QString& sql, const QVariantList& binds = {});

// One transaction on the shared connection (a savepoint when one is already open): rolled back on
// destruction unless commit() ran.
class Transaction {
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    int depth_;
    bool done_ = false;
};

// ---- tables, structure check, migration, save ---------------------------------------------------

bool table_exists(const ModelMeta& model);
// CREATE TABLE IF NOT EXISTS with the columns in order, and the unique indexes.
void create_table(const ModelMeta& model);
// Column names of the stored table, in table order (empty for a missing table).
std::vector<std::string> stored_columns(const std::string& table);

// Adds every column that the model has and the table lacks; raises the first error met.
void _verify_structure(const ModelMeta& model);
// Runs _verify_structure for every model in declaration order.
void validate_database();
// Adds one column of the model to its table. A column that may not be empty gets its new-record
// value in every row and the table is rebuilt so that the column is NOT NULL; all of it in one
// transaction.
void add_column(const ModelMeta& model, const std::string& column_name);

// Stores a record's field dictionary: an UPDATE by id when `row` holds an id and force_insert is
// false, otherwise an INSERT of the columns present (the new id is written back into `row`).
// Returns the number of rows written, or nullopt when a constraint refused the row (written as a
// debug line; nothing stored). An insert that names a missing column adds it and tries once more.
// Every other failure throws, so a failed write never looks like success.
[[nodiscard]] std::optional<int> save(const ModelMeta& model, Json& row, bool force_insert = false);

// Rows of the model's table as field dictionaries. where_sql/order_sql are fixed fragments of the
// caller; every value goes through binds.
std::vector<Json> select_rows(const ModelMeta& model, const QString& where_sql = {},
                              const QVariantList& binds = {}, const QString& order_sql = {},
                              int limit = -1);
// The one row matching, else throws DoesNotExist.
Json get_row(const ModelMeta& model, const QString& where_sql, const QVariantList& binds);
// The named columns (in that order) of the one row matching, else throws DoesNotExist; the
// other columns are neither read nor parsed. A name that is no column throws std::out_of_range.
Json get_row_columns(const ModelMeta& model, const std::vector<std::string>& names, const QString& where_sql,
                     const QVariantList& binds);

}  // namespace rvx
