/*
 * Hands out the installed Platform from an atomic pointer, or a desktop one built on first use
 * while that pointer is null.
 */
#include "appcode/utils/platform.h"

#include <QDesktopServices>
#include <QtGlobal>
#include <QUrl>
#include <atomic>
#include <clocale>

namespace rvx {
namespace {
std::atomic<Platform*> g_platform{nullptr};
}

Platform& Platform::instance() {
    static DesktopPlatform desktop;
    Platform* p = g_platform.load();
    return p ? *p : desktop;
}

// Returns null when the desktop platform was in effect; passing the result back restores the
// earlier state.
Platform* Platform::set_instance(Platform* platform) { return g_platform.exchange(platform); }

std::string DesktopPlatform::default_locale() {
    // A null locale argument only queries the current setting and changes nothing.
    const char* loc = std::setlocale(LC_MESSAGES, nullptr);
    return loc ? loc : "";
}

std::string Platform::build_platform_name() {
#if defined(Q_OS_ANDROID)
    return "android";
#elif defined(Q_OS_IOS)
    return "ios";
#elif defined(Q_OS_MACOS)
    return "macosx";
#elif defined(Q_OS_WIN)
    return "win";
#else
    return "linux";
#endif
}

bool DesktopPlatform::open_url(const QString& url) { return QDesktopServices::openUrl(QUrl(url)); }

}  // namespace rvx
