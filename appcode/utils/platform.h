#pragma once
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "appcode/utils/scoped_hook.h"

namespace rvx {

// What the host platform provides beyond Qt: Android and iOS services, the system browser.
// The desktop implementation is the default; tests install a RecordingPlatform.
class Platform {
public:
    virtual ~Platform() = default;
    virtual void hide_system_bars() = 0;                      // Android: immersive, transient swipe
    virtual std::string default_locale() = 0;                 // Android default locale, e.g. "pl_PL"
    virtual double display_density() = 0;                     // Android logical density
    virtual void run_on_ui_thread(std::function<void()> fn) = 0;  // Android UI thread
    virtual bool open_url(const QString& url) = 0;            // system browser or store page; false: not opened
    // The platform's short name: "android", "ios", "macosx", "win" or "linux".
    virtual std::string platform_name() { return build_platform_name(); }
    static std::string build_platform_name();  // the platform this program was built for

    static Platform& instance();
    // Installs platform (not owned) and returns the one it replaced; nullptr stands for the desktop
    // platform. Used by ScopedRecordingPlatform only.
    static Platform* set_instance(Platform* platform);
};

class DesktopPlatform : public Platform {
public:
    void hide_system_bars() override {}
    std::string default_locale() override;
    double display_density() override { return 1.0; }
    void run_on_ui_thread(std::function<void()> fn) override { fn(); }
    bool open_url(const QString& url) override;
};

// Records every call; never opens anything. open_url answers opens_urls (false: no browser).
class RecordingPlatform : public Platform {
public:
    std::vector<std::string> calls;
    std::vector<QString> opened_urls;
    bool opens_urls = true;
    std::string locale = "en_US";
    double density = 1.0;
    std::string name = "linux";

    void hide_system_bars() override { calls.push_back("hide_system_bars"); }
    std::string default_locale() override {
        calls.push_back("default_locale");
        return locale;
    }
    double display_density() override {
        calls.push_back("display_density");
        return density;
    }
    void run_on_ui_thread(std::function<void()> fn) override {
        calls.push_back("run_on_ui_thread");
        fn();
    }
    bool open_url(const QString& url) override {
        calls.push_back("open_url");
        opened_urls.push_back(url);
        return opens_urls;
    }
    std::string platform_name() override { return name; }
};

// A RecordingPlatform installed for the lifetime of the object, then the platform it replaced again.
using ScopedRecordingPlatform = ScopedInstance<RecordingPlatform, Platform>;

}  // namespace rvx
