#pragma once
#include "appcode/utils/json.h"

namespace rvx {

// Replaces the whole library with a backup's songs and playlists. Both lists are checked first
// (std::invalid_argument when one is not a list of maps whose keys are fields); then the clear and
// both inserts run in one transaction, so any failure leaves the previous library as it was.
void restore_library_from_backup(const Json& songs, const Json& playlists);

}  // namespace rvx
