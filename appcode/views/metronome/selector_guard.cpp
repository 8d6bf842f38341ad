/*
 * Depends on its three arguments alone; a selected selector changes nothing, whatever the other
 * two say.
 */
#include "appcode/views/metronome/selector_guard.h"

namespace rvx {

SelectorPress decide_selector_press(bool already_enabled, bool force_double_tap, bool last_touch_is_self) {
    if (already_enabled) return {false, false};
    return {!force_double_tap || last_touch_is_self, true};
}

}  // namespace rvx
