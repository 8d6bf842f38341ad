// The C entry point of a native click module (rytmoclicker_pa and the mobile stand-ins).
// The program loads a module by name and calls rytmoclicker_get_api() for its operations.
#pragma once
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define RYTMOCLICKER_API_VERSION 2u

// Called once per click with its 1-based pattern position and its strength, on a reporting
// thread of the module (never on the audio callback thread).
typedef void (*rytmoclicker_click_fn)(void* user, uint8_t position, uint8_t strength);

typedef struct RytmoclickerApi {
    uint32_t api_version;
    void* (*create)(void);
    void (*release)(void* engine);
    void (*initializeAudio)(void* engine, int debug);
    void (*setCallback)(void* engine, rytmoclicker_click_fn fn, void* user);
    void (*assignFloatAudio)(void* engine, uint8_t sound_id, const float* samples, size_t count);
    void (*setBPM)(void* engine, uint16_t bpm);
    void (*setClicks)(void* engine, const uint8_t* clicks, size_t count);
    void (*setDivision)(void* engine, uint8_t division);
    void (*startMetronome)(void* engine);
    void (*stopMetronome)(void* engine);
    void (*destroyAudio)(void* engine);
    // 1 while the output stream is open (initializeAudio succeeded, destroyAudio not yet called).
    int (*streamOpen)(void* engine);
    // 1 while the stream plays (startMetronome succeeded, not stopped since).
    int (*streamRunning)(void* engine);
    // Tempo, pattern and division of a new song, taken by the audio output together.
    void (*setSong)(void* engine, uint16_t bpm, const uint8_t* clicks, size_t count, uint8_t division);
    // Starts the module's audio library ahead of initializeAudio, on any thread, printing nothing
    // (standard error is muted while it runs, as initializeAudio without debug mutes it); the next
    // initializeAudio without debug takes that start. May be null: the module has no such step.
    void (*prepareAudio)(void* engine);
} RytmoclickerApi;

typedef const RytmoclickerApi* (*rytmoclicker_get_api_fn)(void);
#define RYTMOCLICKER_ENTRY_POINT "rytmoclicker_get_api"

#ifdef __cplusplus
}
#endif
