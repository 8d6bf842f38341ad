#pragma once
#include <QPointer>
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

// A test double (Double, derived from Base) that is Base's process-wide instance while alive, then
// puts back the instance it replaced. Base::set_instance(instance) installs one and returns the one
// it replaced.
template <class Double, class Base>
class ScopedInstance : public Double {
public:
    ScopedInstance() : previous_(Base::set_instance(this)) {}
    ~ScopedInstance() override { Base::set_instance(previous_); }
    ScopedInstance(const ScopedInstance&) = delete;
    ScopedInstance& operator=(const ScopedInstance&) = delete;

private:
    Base* previous_;
};

// The same guard for a hook that one QObject holds (the running application's presenters):
// (owner.*Exchange)(value) installs value and returns the one it replaced. Nothing is put back
// once the owner is gone.
template <class Owner, class T, T (Owner::*Exchange)(T)>
class ScopedMemberHook {
public:
    ScopedMemberHook(Owner& owner, T value) : owner_(&owner), previous_((owner.*Exchange)(std::move(value))) {}
    ~ScopedMemberHook() {
        if (Owner* owner = owner_.data()) (owner->*Exchange)(std::move(previous_));
    }
    ScopedMemberHook(const ScopedMemberHook&) = delete;
    ScopedMemberHook& operator=(const ScopedMemberHook&) = delete;

private:
    QPointer<Owner> owner_;
    T previous_;
};

}  // namespace rvx
