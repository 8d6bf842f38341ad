#pragma once
#include <utility>

namespace rvx {

// The guard of a process-wide hook that tests replace (a reader, a factory, a folder...): installs
// a value for its own lifetime and then puts back the one it replaced, also when a test fails
// half-way. Exchange(value) installs value and returns the value it replaced; the hook's class keeps
// it private and declares its guard as an alias of this template beside the hook.
template <class T, T (*Exchange)(T)>
class ScopedHook {
public:
    explicit ScopedHook(T value) : previous_(Exchange(std::move(value))) {}
    ~ScopedHook() { Exchange(std::move(previous_)); }
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;

private:
    T previous_;
};

}  // namespace rvx
