#pragma once
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <functional>
#include <string>

#include "appcode/utils/json.h"

namespace rvx::test {

// A temporary folder for the whole test program; HOME and XDG_* point into it.
const QString& sandbox_dir();
// Folder of the source tree and of the build tree (set by ctest).
QString source_dir();
QString build_dir();
// Points ALSA's default PCM (a full `pcm.!default { ... }` definition, and whatever it refers to) for
// the streams opened after the call. ALSA reads its configuration again only when the list of
// files changes, so every call writes a file of its own in the sandbox.
void use_alsa_default(const std::string& definition);
// Spins the Qt event loop until pred holds or timeout_ms passes; returns pred().
bool wait_until(const std::function<bool()>& pred, int timeout_ms = 5000);
// Runs queued events once.
void process_events();
// JSON text of `depth` arrays one in the other around `inner`: "[[inner]]" for 2.
std::string nested_arrays(std::size_t depth, const std::string& inner = "");
// The same as a value, built without recursion (a parse would refuse the deep ones).
Json nested_arrays_value(std::size_t depth);
// Captures what the process writes to a file descriptor while alive (file-descriptor level, so
// printf counts too).
class FdCapture {
public:
    explicit FdCapture(int fd);
    ~FdCapture();
    FdCapture(const FdCapture&) = delete;
    FdCapture& operator=(const FdCapture&) = delete;
    std::string text();  // what was written so far; capture goes on

private:
    int fd_;
    int saved_fd_ = -1;
    std::string path_;
};
// Standard output, standard error.
class StdoutCapture : public FdCapture {
public:
    StdoutCapture();
};
class StderrCapture : public FdCapture {
public:
    StderrCapture();
};

}  // namespace rvx::test
