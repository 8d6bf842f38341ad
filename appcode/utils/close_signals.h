#pragma once
#include <functional>

namespace rvx {

// Turns SIGTERM and SIGINT into a call of on_close on the main thread (a close request of the
// window), so that the program shuts down through its normal clean-up.
void install_close_on_signals(std::function<void()> on_close);

}  // namespace rvx
