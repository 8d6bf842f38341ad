#include "appcode/utils/clickers/prestart.h"

#include <QThread>
#include <exception>
#include <utility>

#include "appcode/utils/clickers/modules.h"
#include "appcode/utils/misc.h"

namespace rvx {
namespace {
void release(const std::optional<AudioPrestart::Engine>& left) {
    if (!left) return;
    left->api->destroyAudio(left->engine);
    left->api->release(left->engine);
}
}  // namespace

std::mutex AudioPrestart::mutex_;
AudioPrestart* AudioPrestart::current_ = nullptr;

AudioPrestart::AudioPrestart(std::string module_name, QString dir) {
    // Qt takes the first thread that uses it for its main thread; made before Qt starts, this one
    // must be it, not the worker (its module loader is a QObject): else QApplication, made here
    // later, runs on "another thread" and the program can hang.
    QThread::currentThread();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        current_ = this;
    }
    worker_ = std::thread([this, module_name = std::move(module_name), dir = std::move(dir)] { run(module_name, dir); });
}

AudioPrestart::~AudioPrestart() {
    std::optional<Engine> left;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        left = finish();
        if (current_ == this) current_ = nullptr;
    }
    release(left);
}

void AudioPrestart::run(const std::string& module_name, const QString& dir) {
    try {
        const RytmoclickerApi* api = ClickerModules::load_from(dir, module_name);
        if (!api->prepareAudio) return;
        void* engine = api->create();
        if (!engine) return;
        {
            // The module mutes standard error for the whole process while it starts.
            StandardErrorKept program_lines;
            api->prepareAudio(engine);
        }
        prepared_ = Engine{api, engine};
    } catch (const std::exception&) {
        // Nothing said here: the engine step loads the module itself and reports what fails.
    }
}

std::optional<AudioPrestart::Engine> AudioPrestart::finish() {
    if (worker_.joinable()) worker_.join();
    return std::exchange(prepared_, std::nullopt);
}

std::optional<AudioPrestart::Engine> AudioPrestart::take(const RytmoclickerApi* api) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!current_) return std::nullopt;
    if (current_->worker_.joinable()) current_->worker_.join();
    if (!current_->prepared_ || current_->prepared_->api != api) return std::nullopt;
    return current_->finish();
}

void AudioPrestart::drop() {
    std::optional<Engine> left;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (current_) left = current_->finish();
    }
    release(left);
}

}  // namespace rvx
