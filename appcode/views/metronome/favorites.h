#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "appcode/utils/json.h"

namespace rvx {

class SongQueries;

// "<tempo>\n[<s1>, <s2>, ...]": the favourite's identity (the division is not part of it).
std::string build_name_for_favorite(int tempo, const std::vector<int>& clicks);

// The favourite star's logic: the stored names, whether the current settings are among them, and
// storing or removing them.
class Favorites {
public:
    // queries: the song table; name: the favourite name of the tab's current settings;
    // on_in_favorite: every change of in_favorite.
    Favorites(const SongQueries& queries, std::function<std::string()> name, std::function<void(bool)> on_in_favorite);

    void init();
    void refresh_favorite_list();
    void _check_is_in_favorite();
    // data: name, tempo_normal, tempo_concert, count_to, click_order, division. Stores it when the
    // star is off, removes the name when it is on. A store that meets a stored name or a removal
    // that finds nothing (the list was stale) is no failure: the refresh shows what is stored.
    // Other database errors reach the caller, after the refresh.
    void toggle_favorite(Json data);

    bool in_favorite() const { return in_favorite_; }
    const std::vector<std::string>& favorite_list() const { return favorite_list_; }

private:
    void set_in_favorite(bool value);

    const SongQueries& queries_;
    std::function<std::string()> name_;
    std::function<void(bool)> on_in_favorite_;
    bool in_favorite_ = false;
    std::vector<std::string> favorite_list_;
};

}  // namespace rvx
