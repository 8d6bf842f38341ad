/*
 * Holds the fixed list of message ids and serves it in two forms: a table that pairs each id with
 * the result of Trans::_, and a plain list of the ids. Both functions walk the same array from
 * front to back, so position i means the same id in either result. The table is built once and
 * shared, while the id list is made afresh on each call and needs no translation lookup. An id is
 * matched by its exact text, so "Close" and "close" are separate entries.
 */
#include "translations/kv_translations.h"

#include "kivy_translate/kvtranslate.h"

namespace rvx {
namespace {

// Every id as the argument of a marker, so that the catalogue tool extracts it.
const char* const IDS[] = {
    N_("Logout"),
    N_("Close"),
    N_("close"),
    N_("Save"),
    N_("status"),
    N_("show"),
    N_("Show all"),
    N_("Tools"),
    N_("Browse"),
    N_("time"),
    N_("date"),
    N_("Loading"),
    N_("Plase wait"),
    N_("Cancel"),
    N_("Pick"),
    N_("Click"),
    N_("Songs"),
    N_("songs"),
    N_("name"),
    N_("description"),
    N_("Warning"),
    N_("scan"),
    N_("select"),
    N_("Suggestion / Report bug"),
    N_("Rate Rytmovex"),
    N_("Become partner"),

    N_("Metronome"),
    N_("Concert"),
    N_("Settings"),
    N_("less"),
    N_("more"),
    N_("cover"),
    N_("normal"),
    N_("concert"),
    N_("count to"),
    N_("division"),
    N_("Playlists"),
    N_("Create account"),
    N_("logged in as"),
    N_("username"),
    N_("password"),
    N_("You have to be logged in"),
    N_("About Rytmovex"),
    N_("Buy me a coffe"),
    N_("language"),
    N_("Credits"),
    N_("Profile"),
    N_("Platform info"),
    N_("Online backup"),
    N_("Footswitch configuration"),
    N_("Version"),
    N_("Partners"),
    N_("all"),
    N_("all_2"),
    N_("covers"),
    N_("not covers"),
    N_("favorite"),
    N_("favorites"),
    N_("mapping"),
    N_("Selected note"),
    N_("Play / Pause"),
    N_("Minus"),
    N_("Plus"),
    N_("Capture"),
    N_("Clear"),

    N_("upload"),
    N_("refresh"),
    N_("download"),

    N_("Preferences"),
    N_("Tap tempo precise mode"),
    N_("(4 clicks to calculate instead of 2)"),
    N_("Search for BT footswitch"),
    N_("(BT scan is slow, disable to speed up)"),
    N_("Show only supported footswitches"),
    N_("(Other devices can work as well)"),
    N_("Show icon labels"),
    N_("(Show icons and labels on buttons)"),
    N_("Show dynamic playlists"),
    N_("(All, covers, favorites, etc)"),
    N_("Use legacy sound engine"),
    N_("(Only when you have problem with sound)"),
    N_("Enable tempo dial"),
    N_("(Dial movement to change tempo)"),
    N_("Keep clicking in background"),
    N_("(Only android, experimental)"),
    N_("Connect footswitch as start"),
    N_("(Will try to connect if configured)"),
    N_("Force double tap to change focus on normal mode"),
    N_("(prevents accidental taps)"),

    N_("account"),
    N_("preferences"),
    N_("playlists"),
    N_("footswitch"),
    N_("backups"),
    N_("platform"),
    N_("help/info"),
    N_("lock"),
    N_("tap tempo"),
    N_("randomize"),
    N_("play"),
    N_("load"),
    N_("alt. tempo"),
    N_("change by"),
    N_("adjust"),
    N_("sounds"),
    N_("partners"),
    N_("TAP tempo"),
    N_("Capture MIDI"),
    N_("not connected"),
};

}  // namespace

// The function-local static makes the first call run the lambda, and C++ makes concurrent first
// callers wait until it finishes. Callers get a const reference to that one table, not a copy of
// their own. If the lambda throws, the table stays uninitialised and the next call tries again.
const KvTranslations& kv_translations() {
    // Loaded once, on first use; later language switches reuse it.
    static const KvTranslations table = [] {
        KvTranslations t;
        t.reserve(std::size(IDS));
        // Trans::_ gets the id through a variable here, so the N_ markers in the array are what
        // expose the literals to the catalogue tool. Entries keep array order: "Logout" lands at
        // index 0, "Close" at 1, "close" at 2.
        for (const char* id : IDS) t.emplace_back(QString::fromUtf8(id), Trans::_(id));
        return t;
    }();
    return table;
}

// Reads the array directly, so calling it does not trigger the building of the table. The caller
// owns the returned vector and may change it freely.
std::vector<QString> kv_translation_ids() {
    std::vector<QString> ids;
    ids.reserve(std::size(IDS));
    for (const char* id : IDS) ids.push_back(QString::fromUtf8(id));
    return ids;
}

}  // namespace rvx
