#pragma once
#include <string>

namespace rvx {

// The device language as a supported upper-case code ("EN", "PL", "DE"); "EN" otherwise, with a
// printed notice.
std::string get_device_language();
// "android" / "ios", else the platform name, a blank and the network host name.
std::string get_device_name();
// The display's logical density on Android, 1 elsewhere.
double get_screen_density();

// Platform steps.
std::string get_device_language_android();  // the default locale's language, as the platform gives it
std::string get_device_language_pc();       // the process locale's language, or "en"
double get_screen_density_android();

// The language part of a locale name ("pl" of "pl_PL.UTF-8"); empty for one without a language
// (the C and POSIX locales, an empty name).
std::string language_of_locale_name(const std::string& locale_name);

}  // namespace rvx
