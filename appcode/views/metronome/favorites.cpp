/*
 * Caches the stored favourite names and a flag telling whether the tab's current name is among
 * them. Loading and toggling both end in a refresh that rereads the table, replaces the cache and
 * recomputes the flag, and a flip of the flag reaches the callback. Until init() has run, the list
 * is empty and the flag is off.
 */
#include "appcode/views/metronome/favorites.h"

#include <algorithm>

#include "appcode/queries/song.h"
#include "appcode/utils/misc.h"

namespace rvx {

// Tempo 120 with clicks {1, 0, 2} gives "120\n[1, 0, 2]". Lookups compare the exact text, so click
// order and spacing both count.
std::string build_name_for_favorite(int tempo, const std::vector<int>& clicks) {
    std::string name = std::to_string(tempo) + "\n[";
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        if (i) name += ", ";
        name += std::to_string(clicks[i]);
    }
    return name + "]";
}

Favorites::Favorites(const SongQueries& queries, std::function<std::string()> name,
                     std::function<void(bool)> on_in_favorite)
    : queries_(queries), name_(std::move(name)), on_in_favorite_(std::move(on_in_favorite)) {}

void Favorites::init() {
    debug_print("init favorite mixin");
    refresh_favorite_list();
}

void Favorites::refresh_favorite_list() {
    std::vector<std::string> names;
    for (const Json& row : queries_.get_favorites()) {
        if (row.contains("name") && row["name"].is_string()) names.push_back(row["name"].get<std::string>());
    }
    // Replaced only after the whole read, so a query that throws leaves the old list intact.
    favorite_list_ = std::move(names);
    _check_is_in_favorite();
}

void Favorites::_check_is_in_favorite() {
    const std::string name = name_();
    set_in_favorite(std::find(favorite_list_.begin(), favorite_list_.end(), name) != favorite_list_.end());
}

void Favorites::set_in_favorite(bool value) {
    if (in_favorite_ == value) return;
    // Set before the callback, so a listener that asks in_favorite() gets the new value.
    in_favorite_ = value;
    if (on_in_favorite_) on_in_favorite_(value);
}

void Favorites::toggle_favorite(Json data) {
    try {
        if (!in_favorite_) {
            // A name already used is absorbed by the data layer: the record comes back without an id.
            if (!queries_.create_favorites(data).id) debug_print("favorite not stored, name in use:", data["name"].dump());
        } else {
            queries_.remove_from_favorite(QString::fromStdString(data.at("name").get<std::string>()));
        }
    } catch (const DoesNotExist& error) {
        debug_print("favorite not removed:", error.what());
    } catch (...) {
        refresh_favorite_list();
        throw;
    }
    refresh_favorite_list();
}

}  // namespace rvx
