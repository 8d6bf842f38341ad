// The C entry point of the shared library: the engine's operations as a table of plain functions.
#include <memory>

#include "rytmoclicker_api.h"
#include "rytmoclicker_pa.h"

namespace {

using rvx::RytmoclickerPA;

// Adapts a C function pointer to the engine's sink interface, passing on only position and
// strength. `user` is borrowed: a report in progress holds its own reference to the sink, so
// `user` may still be used briefly after the callback is replaced.
class CallbackSink : public rvx::ClickSink {
public:
    CallbackSink(rytmoclicker_click_fn fn, void* user) : fn_(fn), user_(user) {}
    void click(const rvx::ClickReport& r) override { fn_(user_, r.position, r.strength); }
    // Both must match: the same function with another `user` is a different receiver.
    bool same(rytmoclicker_click_fn fn, void* user) const { return fn == fn_ && user == user_; }

private:
    rytmoclicker_click_fn fn_;
    void* user_;
};

RytmoclickerPA* engine(void* e) { return static_cast<RytmoclickerPA*>(e); }

void* api_create() { return new RytmoclickerPA; }
void api_release(void* e) { delete engine(e); }
void api_initializeAudio(void* e, int debug) { engine(e)->initializeAudio(debug != 0); }

void api_setCallback(void* e, rytmoclicker_click_fn fn, void* user) {
    if (!fn) {
        engine(e)->setCallback(nullptr);
        return;
    }
    // The cast gives null when no sink is set. Registering the same pair again keeps the current
    // sink, where a fresh object would always replace it.
    auto current = std::dynamic_pointer_cast<CallbackSink>(engine(e)->callback());
    if (current && current->same(fn, user)) return;
    engine(e)->setCallback(std::make_shared<CallbackSink>(fn, user));
}

void api_assignFloatAudio(void* e, uint8_t id, const float* samples, size_t count) {
    // An empty span overwrites no samples: the slot keeps its earlier sound, or starts out silent.
    if (!samples) count = 0;
    engine(e)->assignFloatAudio(id, {samples, count});
}

void api_setBPM(void* e, uint16_t bpm) { engine(e)->setBPM(bpm); }

void api_setClicks(void* e, const uint8_t* clicks, size_t count) {
    if (!clicks) count = 0;
    engine(e)->setClicks({clicks, count});
}

void api_setDivision(void* e, uint8_t division) { engine(e)->setDivision(division); }

// One call publishes all three values together, so no buffer is rendered with the new tempo and
// the old pattern.
void api_setSong(void* e, uint16_t bpm, const uint8_t* clicks, size_t count, uint8_t division) {
    if (!clicks) count = 0;
    engine(e)->setSong(bpm, {clicks, count}, division);
}
void api_startMetronome(void* e) { engine(e)->startMetronome(); }
void api_stopMetronome(void* e) { engine(e)->stopMetronome(); }
void api_destroyAudio(void* e) { engine(e)->destroyAudio(); }
int api_streamOpen(void* e) { return engine(e)->streamOpen() ? 1 : 0; }
int api_streamRunning(void* e) { return engine(e)->streamRunning() ? 1 : 0; }
void api_prepareAudio(void* e) { engine(e)->prepareAudio(); }

// Filled by position, so the order must follow the struct's fields. Swapping entries of the same
// signature, such as start and stop, would still compile.
constexpr RytmoclickerApi kApi{
    RYTMOCLICKER_API_VERSION, api_create,      api_release,        api_initializeAudio, api_setCallback,
    api_assignFloatAudio,     api_setBPM,      api_setClicks,      api_setDivision,     api_startMetronome,
    api_stopMetronome,        api_destroyAudio, api_streamOpen,    api_streamRunning,   api_setSong,
    api_prepareAudio,
};

}  // namespace

// The unmangled name must equal RYTMOCLICKER_ENTRY_POINT. The table is static, so callers never
// free it.
extern "C" __attribute__((visibility("default"))) const RytmoclickerApi* rytmoclicker_get_api(void) { return &kApi; }
