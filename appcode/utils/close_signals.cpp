/*
 * Turns a signal into ordinary event-loop work: the handler only writes a byte to a pipe, and a
 * socket notifier on the read end, living on the installing thread, then calls on_close.
 */
#include "appcode/utils/close_signals.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace rvx {
namespace {
int g_pipe[2] = {-1, -1};

void on_signal(int) {
    const char byte = 1;
    // write() is async-signal-safe; the main thread reads the byte.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
}
}  // namespace

void install_close_on_signals(std::function<void()> on_close) {
    if (g_pipe[0] < 0) {
        if (::pipe(g_pipe) != 0) return;
        ::fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
    }
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [on_close = std::move(on_close)]() {
        // Up to 16 waiting bytes go in one read, so three signals arriving together make one
        // on_close call, not three.
        char buffer[16];
        [[maybe_unused]] const ssize_t n = ::read(g_pipe[0], buffer, sizeof buffer);
        on_close();
    });
    struct sigaction action = {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

}  // namespace rvx
