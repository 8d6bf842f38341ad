#pragma once

namespace rvx {

// Qt 6.4's virtual keyboard deletes its panel windows only when the platform integration goes,
// after the X connection has been closed, and the program crashes on its way out. This releases
// the native windows of the keyboard while the connection is open; call it after the event loop,
// before the QApplication is destroyed. Without the keyboard it does nothing.
void release_input_panel_windows();

}  // namespace rvx
