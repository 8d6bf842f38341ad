// Tables, the structure check and the column migration.
#include "appcode/models.h"

#include <QRegularExpression>
#include <algorithm>

#include "appcode/models/internal.h"
#include "appcode/utils/misc.h"

namespace rvx {

using namespace models_detail;

// Creates tables from their column descriptions and brings stored tables up to the models by
// adding missing columns. validate_database() walks the models, _verify_structure() finds the
// absent columns, and add_column() adds each in its own transaction or savepoint. A column that
// may not be empty is also filled in every row, after which rebuild_not_null() copies the table
// into one that declares the constraint. A missing table reads as having no columns, so
// create_table() has to run before the check.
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
    // An existing table is left as it is, even if it lacks columns; adding those is left to
    // _verify_structure().
    execute_sql("CREATE TABLE IF NOT EXISTS " + quoted(model.table) + " (" + defs.join(", ") + ")");
    // The index name is built from table and column, so a later run recognises the index and skips
    // it.
    for (const Column& c : model.columns)
        if (c.unique)
            execute_sql("CREATE UNIQUE INDEX IF NOT EXISTS " + quoted(model.table + "_" + c.name) + " ON " +
                        quoted(model.table) + " (" + quoted(c.name) + ")");
}

std::vector<std::string> stored_columns(const std::string& table) {
    std::vector<std::string> names;
    // table_info returns one row per column, with the name at position 1.
    for (const auto& row : execute_sql("PRAGMA table_info(" + quoted(table) + ")"))
        names.push_back(row.at(1).toString().toStdString());
    return names;
}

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
    // depth keeps commas inside parentheses from splitting: a INT, b DECIMAL(10,2) gives two
    // definitions. quote holds the closing character awaited, null outside quotes.
    int depth = 0;
    QChar quote;
    for (QChar ch : body) {
        if (!quote.isNull()) {
            current += ch;
            // A doubled quote closes and at once reopens the quoted text, so it needs no case of
            // its own.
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
        // The length is end - 1 because the name starts at 1: for "id" the closing quote is at 3,
        // which gives two characters.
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
    // A leftover table of this name would make the CREATE TABLE below fail.
    execute_sql("DROP TABLE IF EXISTS " + tmp);
    // The stored declaration is the source, not the model, so columns unknown to the model survive
    // the rebuild.
    const auto table_sql = execute_sql("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", {name});
    if (table_sql.empty()) throw OperationalError("no such table: " + table, 1);
    std::vector<QString> index_sql;
    // Read before DROP TABLE, which deletes the indexes too. Entries without SQL belong to
    // constraints and come back with the table's declaration.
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
    // The new table already enforces NOT NULL, so the column must be filled beforehand, as
    // add_column() does; a null left in it would fail this copy.
    execute_sql("INSERT INTO " + tmp + " (" + cols.join(", ") + ") SELECT " + cols.join(", ") + " FROM " +
                quoted(table));
    execute_sql("DROP TABLE " + quoted(table));
    execute_sql("ALTER TABLE " + tmp + " RENAME TO " + quoted(table));
    // Runs after the rename because the saved statements name the original table.
    for (const QString& sql : index_sql) execute_sql(sql);
}

}  // namespace

void add_column(const ModelMeta& model, const std::string& column_name) {
    const Column& c = model.column(column_name);
    // Checked before the transaction opens, so a refused column leaves the table untouched.
    if (!c.nullable && !c.has_default()) throw DatabaseError(c.name + " is not null but has no default");
    Transaction tx;
    // NOT NULL is left out here because SQLite refuses to add such a column without a non-null
    // default in the declaration.
    execute_sql("ALTER TABLE " + quoted(model.table) + " ADD COLUMN " + quoted(c.name) + ' ' +
                QString::fromStdString(c.declared_type));
    if (!c.nullable) {
        // new_value() is called once, so all existing rows receive the same value, including a
        // date-time. json(?) makes SQLite parse the text and store it in minified form.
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
    // The comparison goes one way: stored columns that the model lacks are ignored.
    for (const Column& c : model.columns)
        if (std::find(present.begin(), present.end(), c.name) == present.end()) missing.push_back(c.name);
    if (missing.empty()) return;
    debug_print("Missing columns, need to make migration:");
    debug_print(python_list(missing));
    // Outside an enclosing transaction each column is committed before the next, so after a
    // failure the earlier ones stay and a new run handles only the rest.
    for (const std::string& name : missing) {
        debug_print(model.table, name);
        add_column(model, name);
    }
}

void validate_database() {
    for (const ModelMeta* model : all_models()) _verify_structure(*model);
}
}  // namespace rvx
