#pragma once
// Queries shared by the song and playlist tables.
#include <optional>
#include <vector>

#include "appcode/models.h"

namespace rvx {

namespace detail {
// Row dictionaries of ids in idx_list, each once, ordered by the first occurrence of its id.
std::vector<Json> rows_by_list_of_id(const ModelMeta& model, const std::vector<qint64>& idx_list);
Json row_by_id(const ModelMeta& model, std::optional<qint64> idx);
}  // namespace detail

// RecordT: Song or Playlist; Meta: a function returning the record's model.
template <typename RecordT, const ModelMeta& (*Meta)()>
class DBElementsBase {
public:
    static const ModelMeta& model() { return Meta(); }

    // The record with that id; DoesNotExist when there is none (also for an empty id).
    RecordT get_by_id(std::optional<qint64> idx) const { return RecordT::from_row(detail::row_by_id(model(), idx)); }
    std::vector<Json> get_by_list_of_id(const std::vector<qint64>& idx_list) const {
        return detail::rows_by_list_of_id(model(), idx_list);
    }
    // Sets the values in data of the record's own columns (other keys are ignored), saves it and
    // returns the stored record; nullopt when nothing was stored (a constraint refused the row, a
    // name already used, or the row went meanwhile). DoesNotExist when there is no such record;
    // engine failures throw.
    std::optional<RecordT> update_by_id(std::optional<qint64> idx, const Json& data) const {
        Json row = detail::row_by_id(model(), idx);
        if (data.is_object())
            for (const auto& [key, value] : data.items())
                if (model().has_column(key)) row[key] = value;
        const std::optional<int> written = save(model(), row);
        if (!written || *written == 0) return std::nullopt;
        return RecordT::from_row(row);
    }
    // Deletes every row; the table and its indexes stay.
    void clear_table() const { execute_sql("DELETE FROM \"" + QString::fromStdString(model().table) + "\""); }
    // Every row as a row dictionary, in the table's natural order.
    std::vector<Json> get_all() const { return select_rows(model()); }
    qint64 count() const {
        return execute_sql("SELECT COUNT(*) FROM \"" + QString::fromStdString(model().table) + "\"")
            .at(0)
            .at(0)
            .toLongLong();
    }
    // Deletes the row with that id; a missing row is no error.
    void remove(qint64 id) const {
        execute_sql("DELETE FROM \"" + QString::fromStdString(model().table) + "\" WHERE \"id\" = ?",
                    {QVariant::fromValue<qlonglong>(id)});
    }
};

// Checks a backup's list of rows before anything changes: an array of objects whose keys are all
// fields of the model. Throws std::invalid_argument.
void check_backup_rows(const ModelMeta& model, const Json& data);
// Inserts the rows with their own ids inside one transaction: all of them or none. Columns a row
// lacks take their new-record value; nothing goes through save() or the column repair.
void insert_backup_rows(const ModelMeta& model, const Json& data);

}  // namespace rvx
