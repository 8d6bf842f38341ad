/*
 * Carries the parts of the shared queries that need no record type: fetching rows by id and
 * inserting a backup's rows. Both take the table and its columns from the ModelMeta they are
 * given. A backup is checked in full, then one INSERT text is built for all its rows and executed
 * once per row.
 */
#include "appcode/queries/base.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace rvx {

namespace detail {

std::vector<Json> rows_by_list_of_id(const ModelMeta& model, const std::vector<qint64>& idx_list) {
    if (idx_list.empty()) return {};
    std::unordered_map<qint64, size_t> position;
    QStringList marks;
    QVariantList binds;
    for (size_t i = 0; i < idx_list.size(); ++i) {
        // emplace succeeds only for a new id. For {7, 3, 7} the positions are 7 -> 0 and 3 -> 1
        // with two marks, and the sort below puts 7 before 3.
        if (position.emplace(idx_list[i], i).second) {
            marks << "?";
            binds << QVariant::fromValue<qlonglong>(idx_list[i]);
        }
    }
    // Ids without a row are simply absent, so the result can be shorter than idx_list. Each id
    // that does come back has a position, so at() cannot throw in the sort.
    std::vector<Json> rows = select_rows(model, "\"id\" IN (" + marks.join(", ") + ")", binds);
    std::stable_sort(rows.begin(), rows.end(), [&](const Json& a, const Json& b) {
        return position.at(a.at("id").get<qint64>()) < position.at(b.at("id").get<qint64>());
    });
    return rows;
}

Json row_by_id(const ModelMeta& model, std::optional<qint64> idx) {
    if (!idx) throw DoesNotExist(model.class_name);
    return get_row(model, "\"id\" = ?", {QVariant::fromValue<qlonglong>(*idx)});
}

}  // namespace detail

void check_backup_rows(const ModelMeta& model, const Json& data) {
    if (!data.is_array()) throw std::invalid_argument("backup " + model.table + " rows are not a list");
    for (const Json& row : data) {
        if (!row.is_object()) throw std::invalid_argument("backup " + model.table + " row is not an object");
        for (const auto& [key, value] : row.items())
            if (!model.has_column(key))
                throw std::invalid_argument("backup " + model.table + " row has no field " + key);
    }
}

void insert_backup_rows(const ModelMeta& model, const Json& data) {
    check_backup_rows(model, data);
    if (data.empty()) return;
    // One statement per row, all inside one transaction: no limit on bound values, all or nothing.
    std::vector<const Column*> cols;
    // The column list must suit every row, so one row holding a field is enough to include it. A
    // column without a default that no row holds stays out of the statement and is left to the
    // table.
    for (const Column& c : model.columns) {
        bool named = c.has_default();
        for (const Json& row : data)
            if (named || row.contains(c.name)) named = true;
        if (named) cols.push_back(&c);
    }
    QStringList names, marks;
    for (const Column* c : cols) {
        names << "\"" + QString::fromStdString(c->name) + "\"";
        // json() makes the engine parse the bound text, so malformed JSON fails the insert.
        marks << (c->is_json() ? "json(?)" : "?");
    }
    const QString sql = "INSERT INTO \"" + QString::fromStdString(model.table) + "\" (" + names.join(", ") +
                        ") VALUES (" + marks.join(", ") + ")";
    Transaction tx;
    for (const Json& row : data) {
        QVariantList binds;
        for (const Column* c : cols) {
            auto it = row.find(c->name);
            // Only an absent key takes new_value(); a key present with null is passed on as null.
            binds << (it != row.end() ? to_db(*c, *it) : to_db(*c, c->new_value()));
        }
        execute_sql(sql, binds);
    }
    tx.commit();
}

}  // namespace rvx
