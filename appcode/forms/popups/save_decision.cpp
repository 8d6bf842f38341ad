/*
 * Settles by early returns what a save does; the edited record's id counts only while the entered
 * name is free.
 */
#include "appcode/forms/popups/save_decision.h"

namespace rvx {

SaveDecision decide_save(std::optional<qint64> found_id, std::optional<qint64> obj_idx, bool force_update) {
    using Action = SaveDecision::Action;
    if (!found_id) return obj_idx ? SaveDecision{Action::update, obj_idx} : SaveDecision{Action::create, {}};
    if (force_update) return {Action::update, found_id};
    return {Action::ask_overwrite, {}};
}

}  // namespace rvx
