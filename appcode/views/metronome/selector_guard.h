#pragma once

namespace rvx {

// What a press on a setting selector does.
struct SelectorPress {
    bool select = false;             // the selector becomes the selected one of its group
    bool remember_as_last = false;   // the selector becomes the tab's last touch
};

// already_enabled: the selector is selected; force_double_tap: the preference
// "force_double_tap_in_normal_mode"; last_touch_is_self: the tab's last touch is this selector.
// With the guard on, only the second press in a row on the same unselected selector selects it.
SelectorPress decide_selector_press(bool already_enabled, bool force_double_tap, bool last_touch_is_self);

}  // namespace rvx
