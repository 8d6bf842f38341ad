/*
 * Loads native click modules from a folder and keeps each one's operations table under its full
 * path. load() asks search_dir() for the folder and leaves the work to load_from(); is_loaded()
 * looks up the same path through module_path(). They share one registry behind a mutex that is not
 * recursive, so code holding the lock must not call another method that takes it.
 */
#include "appcode/utils/clickers/modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <map>
#include <mutex>
#include <utility>

namespace rvx {
namespace {
struct Registry {
    std::mutex mutex;
    QString dir;
    std::map<QString, const RytmoclickerApi*> loaded;  // by module path
};

Registry& registry() {
    static Registry r;
    return r;
}

QString effective_dir(const QString& dir) {
    if (!dir.isEmpty()) return dir;
    // applicationDirPath() needs an application object; before one exists, the working directory
    // is used.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QStringLiteral(".");
}
}  // namespace

QString ClickerModules::exchange_search_dir(QString dir) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Setting the same folder again keeps the loaded modules.
    if (r.dir == dir) return dir;
    r.loaded.clear();
    return std::exchange(r.dir, std::move(dir));
}

QString ClickerModules::search_dir() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return effective_dir(r.dir);
}

QString ClickerModules::module_path(const std::string& module_name) {
    return QDir(search_dir()).filePath(QString::fromStdString(module_name));
}

const RytmoclickerApi* ClickerModules::load(const std::string& module_name) {
    return load_from(search_dir(), module_name);
}

const RytmoclickerApi* ClickerModules::load_from(const QString& dir, const std::string& module_name) {
    const QString path = QDir(dir).filePath(QString::fromStdString(module_name));
    Registry& r = registry();
    // Held through the whole load, so two threads asking for one module cannot both load it.
    std::lock_guard<std::mutex> lock(r.mutex);
    if (auto it = r.loaded.find(path); it != r.loaded.end()) return it->second;

    QLibrary lib(path);  // the bare name: QLibrary adds the platform's prefix and suffix
    lib.setLoadHints(QLibrary::PreventUnloadHint);
    if (!lib.load()) throw BackendLoadError(lib.errorString().toStdString());
    auto get_api = reinterpret_cast<rytmoclicker_get_api_fn>(lib.resolve(RYTMOCLICKER_ENTRY_POINT));
    if (!get_api) throw BackendLoadError(lib.errorString().toStdString());
    const RytmoclickerApi* api = get_api();
    if (!api) throw BackendLoadError(module_name + ": " RYTMOCLICKER_ENTRY_POINT " returned no operations");
    // Checked before the table is stored, so a failed load leaves no entry and the next call tries
    // again.
    if (api->api_version != RYTMOCLICKER_API_VERSION)
        throw BackendLoadError(module_name + ": interface version " + std::to_string(api->api_version) +
                               ", expected " + std::to_string(RYTMOCLICKER_API_VERSION));
    r.loaded[path] = api;
    return api;
}

bool ClickerModules::is_loaded(const std::string& module_name) {
    // Built before locking, as module_path() takes the same mutex.
    const QString path = module_path(module_name);
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.loaded.count(path) != 0;
}

}  // namespace rvx
