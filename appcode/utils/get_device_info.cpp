/*
 * Branches on the platform name to describe the device. The language takes the longest path: a
 * locale name is cut to its language part, raised to upper case and checked against the supported
 * codes, so callers get a usable code whatever the locale says. No result is kept between calls.
 */
#include "appcode/utils/get_device_info.h"

#include <QSysInfo>
#include <clocale>

#include "appcode/const.h"
#include "appcode/utils/misc.h"
#include "appcode/utils/platform.h"

namespace rvx {

std::string language_of_locale_name(const std::string& locale_name) {
    // Encoding and modifier go first, so "de_DE@euro" becomes "de_DE" and then "de"; a missing
    // separator gives npos, which keeps the whole string.
    std::string name = locale_name.substr(0, locale_name.find_first_of(".@"));
    std::string language = name.substr(0, name.find('_'));
    // "C.UTF-8" is already cut to "C" here, so it too counts as having no language.
    if (language == "C" || language == "POSIX") return {};
    return language;
}

std::string get_device_name() {
    const std::string platform = Platform::instance().platform_name();
    if (platform == "android" || platform == "ios") return platform;
    return platform + " " + QSysInfo::machineHostName().toStdString();
}

std::string get_device_language_android() {
    const std::string locale = Platform::instance().default_locale();
    const std::string language = locale.substr(0, locale.find('_'));
    debug_print("android lang:", language);
    return language;
}

std::string get_device_language_pc() {
    // The character-type category as the process runs with it (Qt sets it from the environment).
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    std::string language = current ? language_of_locale_name(current) : std::string();
    if (language.empty()) {
        debug_print("no language in the process locale:", current ? current : "(none)");
        language = "en";
    }
    debug_print("pc lang:", language);
    return language;
}

std::string get_device_language() {
    // iOS takes the process locale route as well.
    std::string code = Platform::instance().platform_name() == "android" ? get_device_language_android()
                                                                         : get_device_language_pc();
    // Only ASCII letters change, whatever the locale; the membership check needs upper case, so
    // "pl" is looked up as "PL".
    for (char& c : code)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    debug_print(code);
    if (!ChoicesLanguageEnum::is_member(code)) {
        print_line("not supported language, fallback to default");
        code = "EN";
    }
    return code;
}

double get_screen_density_android() { return Platform::instance().display_density(); }

double get_screen_density() {
    if (Platform::instance().platform_name() == "android") return get_screen_density_android();
    return 1;
}

}  // namespace rvx
