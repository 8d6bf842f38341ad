#pragma once
#include <QString>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "rytmoclicker_api.h"

namespace rvx {

// The click module's audio start, ahead of the engine step. Made in main before Qt starts: a worker
// thread loads the module from the program's folder, makes one native engine and has the module
// start its audio library on it (prepareAudio: PortAudio's device search, tens of milliseconds,
// printing nothing), while the main thread starts Qt, reads the database and sets up the fonts. The
// engine step takes that engine (RytmoClickerNative), so the rest of the start and every line it
// prints come at their usual place. One at a time; main thread, but for the worker.
class AudioPrestart {
public:
    struct Engine {
        const RytmoclickerApi* api;
        void* engine;
    };

    // module_name from dir, as ClickerModules::load_from.
    AudioPrestart(std::string module_name, QString dir);
    // Waits for the worker; releases an engine nobody took.
    ~AudioPrestart();
    AudioPrestart(const AudioPrestart&) = delete;
    AudioPrestart& operator=(const AudioPrestart&) = delete;

    // The engine prepared on api's module, once the worker has ended (waits for it): nullopt when
    // no prestart is alive, it was for another module, it failed, or its engine was taken already.
    static std::optional<Engine> take(const RytmoclickerApi* api);
    // Waits for the worker and releases an engine nobody took (the engine step chose another engine).
    static void drop();

private:
    void run(const std::string& module_name, const QString& dir);
    std::optional<Engine> finish();

    static std::mutex mutex_;
    static AudioPrestart* current_;
    std::thread worker_;
    std::optional<Engine> prepared_;
};

}  // namespace rvx
