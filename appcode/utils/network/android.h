#pragma once

namespace rvx {

// Whether Android reports an active, connected network. A query that fails (no permission to read
// the network state, no activity) counts as no network.
bool is_network_enabled_android();

}  // namespace rvx
