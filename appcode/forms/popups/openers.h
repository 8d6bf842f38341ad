#pragma once
// What the editing popups ask of the widget that opened them; the popups find it with dynamic_cast.
#include <QtGlobal>

#include "appcode/utils/json.h"

namespace rvx {

// The list screens: reload the list after a save or a delete of the song or playlist editor.
class ElementsShower {
public:
    virtual ~ElementsShower() = default;
    virtual void show_elements() = 0;
};

// What the song quick edit hands back after a save.
struct SavedSong {
    // The song the values were stored in: the song on show, or, after a confirmed overwrite of
    // another song's name, that other song.
    qint64 id = 0;
    // The place in the playlist the quick edit was opened for.
    int place = 0;
    // The saved values: name, is_cover, tempo_normal, tempo_concert, count_to, division,
    // click_order (no id).
    Json values = Json::object();
    // The stored song as it is now (its field map, id included).
    Json song = Json::object();
};

// The concert tab: takes the saved song into the song on show and its place in the loaded list.
class SongReloader {
public:
    virtual ~SongReloader() = default;
    virtual void reload_song(const SavedSong& saved) = 0;
};

}  // namespace rvx
