#pragma once
#include <optional>

namespace rvx {

// The playlist editor's ordering by swapping: a first tap on a row's swap button picks it, a tap
// on the picked row again cancels the pick, a tap on another row swaps the two. Any other change of
// the song list ends a pending pick (end()); leaving and entering edit mode does not.
class SwapPick {
public:
    struct Step {
        enum class Kind { picked, unpicked, swapped };
        Kind kind;
        int first;   // picked / unpicked: the row; swapped: the row picked before
        int second;  // swapped: the row tapped now; otherwise equal to first

        bool operator==(const Step&) const = default;
    };

    Step tap(int position);
    void end() { element_to_swap_.reset(); }
    // The picked row's position, nothing while no swap is pending.
    std::optional<int> element_to_swap() const { return element_to_swap_; }

private:
    std::optional<int> element_to_swap_;
};

}  // namespace rvx
