// The errors of the engine, the shared connection and its file, the statement runner and
// transactions.
#include "appcode/models.h"

#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <sqlite3.h>
#include <atomic>

#include "appcode/models/internal.h"
#include "appcode/utils/log.h"
#include "appcode/utils/misc.h"

namespace rvx {

// Runs SQL statements over one named Qt connection and turns engine failures into the
// DatabaseError family. A single state object holds the file path, the connection name and the
// transaction depth; binding only registers the connection, and database_connection() opens the
// file when the first statement needs it. run_sql() prepares, binds and executes, execute_sql()
// passes on its rows, and the file check and Transaction are built on that.
// initialize_connection_to_db() has to come first, because a statement without a bound handle
// throws.
void raise_sqlite_error(int code, const std::string& message) {
    // An extended code carries its primary code in the low byte: 2067 (unique index violated) &
    // 0xff is 19, so it raises IntegrityError. Negative codes bypass the mask, which would turn -1
    // into 255.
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
    // A native code that is empty or not a number leaves ok false; the error is then raised with
    // -1, as a plain DatabaseError.
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    raise_sqlite_error(ok ? code : -1, text.toStdString());
}

}  // namespace

namespace models_detail {

QString quoted(const std::string& identifier) {
    QString name = QString::fromStdString(identifier);
    // An embedded quote is doubled, so a"b becomes "a""b" and cannot end the identifier early.
    name.replace('"', "\"\"");
    return '"' + name + '"';
}

}  // namespace models_detail

using namespace models_detail;

namespace {

// tx_depth counts the open Transaction objects: at 0 the next one begins a real transaction, above
// 0 it sets a savepoint. generation goes up with each binding and keeps connection names distinct.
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
    // On rebinding, the inner block destroys the local handle before removeDatabase(), since Qt
    // requires that no QSqlDatabase copy of a connection is left when it is removed.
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
    // Connect options take effect only if set before the connection opens, which happens later in
    // database_connection(). The default gives QSQLITE_BUSY_TIMEOUT=5000.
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
    // The connection name stays registered, so database_connection() finds the closed handle and
    // can reopen it.
    db.close();
}

namespace {
// The database logger in debug mode: each statement as it starts, without its bound values.
void trace_statements(const QSqlDatabase& db) {
    if (!lc_db().isDebugEnabled()) return;
    const QVariant handle = db.driver()->handle();
    // The cast below is valid only if the variant really holds a sqlite3*, so the type name is
    // compared first.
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
    // The false argument fetches the handle without opening it, so the file's permissions are
    // settled before SQLite touches it.
    QSqlDatabase db = QSqlDatabase::database(st.connection_name, false);
    if (db.isOpen()) return db;
    // The file holds the account token: create it for its owner only, and tighten an older one.
    QFile file(st.path);
    if (!file.exists()) {
        // NewOnly refuses a file that has appeared in the meantime. SQLite accepts the resulting
        // empty file as a new database.
        file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly);
        file.close();
    } else if (file.permissions() & ~(kOwnerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) {
        // The mask only removes bits: 0644 becomes 0600, and 0755 becomes 0700 because the owner's
        // execute bit is kept.
        file.setPermissions(file.permissions() & (kOwnerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                  QFileDevice::ExeOwner | QFileDevice::ExeUser));
    }
    if (!db.open()) raise_qt_error(db.lastError());
    trace_statements(db);
    return db;
}

ExecResult models_detail::run_sql(const QString& sql, const QVariantList& binds, bool want_rows) {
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
        // next() returns false at the end and on an error alike; without this test a partly read
        // result would pass for a complete one.
        if (query.lastError().isValid()) raise_qt_error(query.lastError());
    } else {
        result.affected = query.numRowsAffected();
        result.last_id = query.lastInsertId();
    }
    return result;
}

std::vector<std::vector<QVariant>> execute_sql(const QString& sql, const QVariantList& binds) {
    return run_sql(sql, binds).rows;
}

void check_database_file() {
    // One finding is enough to refuse the file, and a damaged one can have very many.
    const auto rows = execute_sql("PRAGMA quick_check(1)");
    QStringList lines;
    for (const auto& row : rows)
        if (!row.empty()) lines << row.front().toString().split('\n');
    // An intact file yields exactly one line, "ok".
    if (lines == QStringList{"ok"}) return;
    // The finding itself, without the heading that names the schema it was found in.
    lines.removeIf([](const QString& line) { return line.trimmed().isEmpty() || line.startsWith("***"); });
    // Code 11 has no case of its own in raise_sqlite_error(), so it arrives as a plain
    // DatabaseError. The fixed text stands in when filtering leaves no line.
    raise_sqlite_error(11, "database disk image is malformed (" +  // SQLITE_CORRUPT
                               (lines.isEmpty() ? std::string("quick check") : lines.front().toStdString()) + ")");
}

// depth_ is the nesting level on entry: 0 sends BEGIN IMMEDIATE, which takes the write lock at
// once instead of at the first write, and 1 sends SAVEPOINT rvx_sp_1. The counter rises only after
// the statement succeeds, because a constructor that throws never gets its destructor run. Nested
// objects must end in reverse order.
Transaction::Transaction() : depth_(db_state().tx_depth) {
    execute_sql(depth_ == 0 ? QString("BEGIN IMMEDIATE") : QString("SAVEPOINT rvx_sp_%1").arg(depth_));
    ++db_state().tx_depth;
}

void Transaction::commit() {
    if (done_) return;
    execute_sql(depth_ == 0 ? QString("COMMIT") : QString("RELEASE rvx_sp_%1").arg(depth_));
    // Set only after the statement succeeded, so a COMMIT that throws still leaves the rollback to
    // the destructor. Work released from a savepoint is still lost if the outer transaction rolls
    // back.
    done_ = true;
    --db_state().tx_depth;
}

Transaction::~Transaction() {
    if (done_) return;
    // Lowered before the rollback, so the depth is right even if the rollback throws.
    --db_state().tx_depth;
    try {
        if (depth_ == 0) {
            execute_sql("ROLLBACK");
        } else {
            // ROLLBACK TO undoes the changes but keeps the savepoint on the stack; the RELEASE
            // removes it.
            execute_sql(QString("ROLLBACK TO rvx_sp_%1").arg(depth_));
            execute_sql(QString("RELEASE rvx_sp_%1").arg(depth_));
        }
    } catch (const DatabaseError&) {
        // The engine may already have rolled back (full disk, I/O error).
    }
}

}  // namespace rvx
