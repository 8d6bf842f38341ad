#pragma once
#include <QtGlobal>
#include <optional>

namespace rvx {

// What a save of the song or playlist editor does, decided from the record that bears the entered
// name (its id, or nothing), the edited record's id (nothing for a new record) and whether the user
// confirmed an overwrite. First match wins:
//   no record of that name, new record       -> create
//   no record of that name, edited record    -> update the edited record (a rename)
//   a record of that name, confirmed         -> update the record of that name (overwrite)
//   a record of that name, not confirmed     -> ask "Overwrite?"
struct SaveDecision {
    enum class Action { create, update, ask_overwrite };
    Action action;
    std::optional<qint64> target;  // the record to update

    bool operator==(const SaveDecision&) const = default;
};

SaveDecision decide_save(std::optional<qint64> found_id, std::optional<qint64> obj_idx, bool force_update);

}  // namespace rvx
