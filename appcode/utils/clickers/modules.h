#pragma once
#include <QString>
#include <stdexcept>
#include <string>

#include "appcode/utils/scoped_hook.h"
#include "rytmoclicker_api.h"

namespace rvx {

// A native click module that could not be loaded; what() is the loader's error text.
class BackendLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Loads native click modules ("rytmoclicker_pa", ...) by name from one folder, once each.
// Modules are never unloaded: their threads may still be reporting clicks at exit.
class ClickerModules {
    // Sets the folder searched and returns the one before; empty means the program's own folder.
    // A change forgets the modules loaded so far, so the next load looks in the new folder (engines
    // alive keep their module).
    static QString exchange_search_dir(QString dir);

public:
    // Searches dir (tests: stand-in modules, an empty folder) while alive.
    using ScopedFolder = ScopedHook<QString, &ClickerModules::exchange_search_dir>;
    static QString search_dir();

    // The operations table of the module; throws BackendLoadError with the loader's text.
    static const RytmoclickerApi* load(const std::string& module_name);
    // The same from the given folder, whatever the folder searched (any thread, before Qt starts
    // too); a module is loaded once per path.
    static const RytmoclickerApi* load_from(const QString& dir, const std::string& module_name);
    static bool is_loaded(const std::string& module_name);

    // What the loader gives QLibrary for module_name: the current folder and the bare name, to which
    // QLibrary adds the platform's prefix and suffix ("lib….so" here, "….dll" on Windows).
    static QString module_path(const std::string& module_name);
};

using ScopedModuleFolder = ClickerModules::ScopedFolder;

}  // namespace rvx
