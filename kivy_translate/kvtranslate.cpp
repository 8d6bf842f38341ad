#include "kivy_translate/kvtranslate.h"

#include <algorithm>

#include "appcode/utils/main_app.h"

namespace rvx {

// Placeholder runtime: ids translate to themselves until the catalogue reader lands.

void TransDict::insert(const QString& id, const QString& text) {
    auto it = std::lower_bound(index_.begin(), index_.end(), id,
                               [this](int pos, const QString& key) { return entries_[pos].first < key; });
    if (it != index_.end() && entries_[*it].first == id) {
        entries_[*it].second = text;
        return;
    }
    entries_.emplace_back(id, text);
    index_.insert(it, static_cast<int>(entries_.size() - 1));
}

QString TransDict::operator[](const QString& id) const {
    auto it = std::lower_bound(index_.begin(), index_.end(), id,
                               [this](int pos, const QString& key) { return entries_[pos].first < key; });
    if (it != index_.end() && entries_[*it].first == id) return entries_[*it].second;
    return MISSING;
}

bool TransDict::contains(const QString& id) const { return (*this)[id] != MISSING || id == MISSING; }

std::vector<QString> Trans::kv_translations;
std::vector<std::shared_ptr<const Trans::Catalogue>> Trans::catalogues_;

void Trans::switch_language(const std::string& language) {
    if (auto* app = MainApp::get_running_app()) app->settings["lang"] = language;
}

void Trans::refresh_translations() {
    auto table = std::make_shared<TransDict>();
    for (const auto& id : kv_translations) table->insert(id, _(id));
    if (auto* app = MainApp::get_running_app()) app->set_trans(std::move(table));
}

QString Trans::_(const QString& id) { return id; }

std::string Trans::get_current_language() {
    auto* app = MainApp::get_running_app();
    if (!app || !app->settings.contains("lang") || !app->settings["lang"].is_string()) return {};
    return app->settings["lang"].get<std::string>();
}

std::vector<std::shared_ptr<const Trans::Catalogue>> Trans::catalogues() { return catalogues_; }

}  // namespace rvx
