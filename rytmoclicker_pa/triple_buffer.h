// Wait-free hand-over of the latest value from one writer thread to one reader thread.
#pragma once
#include <atomic>
#include <cstdint>

namespace rvx {

// The writer fills its private slot and swaps it with the middle one; the reader swaps the middle
// slot with its own only when the writer has published something new. No allocation, no lock.
template <typename T>
class TripleBuffer {
public:
    explicit TripleBuffer(const T& initial = T{}) : slots_{initial, initial, initial} {}

    // Writer thread only.
    void publish(const T& value) {
        slots_[back_] = value;
        back_ = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel) & kIndexMask;
    }

    // Reader thread only: the latest published value; `changed` tells whether it is new since the
    // reader's last call.
    const T& read(bool* changed = nullptr) {
        const bool fresh = (middle_.load(std::memory_order_relaxed) & kFresh) != 0;
        if (fresh) front_ = middle_.exchange(front_, std::memory_order_acq_rel) & kIndexMask;
        if (changed) *changed = fresh;
        return slots_[front_];
    }

private:
    static constexpr std::uint8_t kFresh = 4;
    static constexpr std::uint8_t kIndexMask = 3;
    T slots_[3];
    std::atomic<std::uint8_t> middle_{1};
    std::uint8_t back_ = 0;   // writer's slot
    std::uint8_t front_ = 2;  // reader's slot
};

}  // namespace rvx
