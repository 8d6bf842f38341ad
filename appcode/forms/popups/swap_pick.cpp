/*
 * Remembers at most one picked row and reports what each tap means; the swap itself is left to the
 * caller.
 */
#include "appcode/forms/popups/swap_pick.h"

namespace rvx {

SwapPick::Step SwapPick::tap(int position) {
    if (element_to_swap_ == position) {
        element_to_swap_.reset();
        return {Step::Kind::unpicked, position, position};
    }
    if (!element_to_swap_) {
        element_to_swap_ = position;
        return {Step::Kind::picked, position, position};
    }
    // Copied before the reset empties it.
    const int first = *element_to_swap_;
    element_to_swap_.reset();
    return {Step::Kind::swapped, first, position};
}

}  // namespace rvx
