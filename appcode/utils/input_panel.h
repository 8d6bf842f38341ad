#pragma once

class QRect;

namespace rvx {

// Qt 6.4's virtual keyboard deletes its panel windows only when the platform integration goes,
// after the X connection has been closed, and the program crashes on its way out. This releases
// the native windows of the keyboard while the connection is open; call it after the event loop,
// before the QApplication is destroyed. Without the keyboard it does nothing.
void release_input_panel_windows();

// How far the content of area must move up so that keep (the focused input and the line under it,
// where it stands unmoved) ends above the on-screen keyboard's panel; all three in one coordinate
// system. 0 when the panel is empty, lies beside keep or below it. The input's top never leaves
// area: where keep cannot fit above the panel, the input stops at area's top. keep is cut to area
// first, so a line under the last input that area does not hold asks for nothing.
int input_panel_lift(const QRect& area, const QRect& keep, const QRect& panel);

}  // namespace rvx
