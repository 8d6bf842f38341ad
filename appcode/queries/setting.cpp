/*
 * Looks after row 1 of the setting table and prepares the other tables at start-up. init_if_empty
 * has to come first, since fix_if_needed and the readers query tables that it creates. Reads fetch
 * just the columns they need, while update_settings loads the whole row, changes it in memory and
 * saves it.
 */
#include "appcode/queries/setting.h"

#include <stdexcept>

#include "appcode/const.h"
#include "appcode/utils/get_device_info.h"
#include "appcode/utils/misc.h"

namespace rvx {

namespace {
Json settings_row() { return get_row(setting_model(), "\"id\" = ?", {1}); }
// Only the columns asked for are read, so a large JSON column is parsed only where it is wanted.
Json settings_columns(const std::vector<std::string>& names) {
    return get_row_columns(setting_model(), names, "\"id\" = ?", {1});
}
}  // namespace

const std::vector<std::string>& SettingQueries::fields() {
    // "preferences" is stored in the row but is not in this list, so load_settings does not return
    // it; get_setting reads it by name.
    static const std::vector<std::string> keys = {"first_run", "auto_sync", "lang",
                                                  "version", "footswitch_settings", "sound_settings"};
    return keys;
}

Json SettingQueries::default_audio_settings() { return Json{{"sample_name", ChoicesSampleNameEnum::DEFAULT}}; }

void SettingQueries::init_if_empty() const {
    // Default settings are written only along with a new table. A table that exists but has lost
    // its row is left to fix_if_needed.
    if (!table_exists(setting_model())) {
        create_table(setting_model());
        _create_default_settings();
    }
    for (const ModelMeta* model : {&song_model(), &playlist_model(), &user_model()})
        if (!table_exists(*model)) create_table(*model);
    // Rows are counted instead of relying on the table being new, so an existing but empty user
    // table gets its account as well.
    if (execute_sql("SELECT COUNT(*) FROM \"user\"").at(0).at(0).toLongLong() == 0) {
        Json row = new_record(user_model(), Json{{"id", 1}, {"device_uuid", uuid_stored_form(uuid1()).toStdString()}});
        (void)save(user_model(), row, true);
    }
}

void SettingQueries::_create_default_settings() const {
    Json row = new_record(setting_model(), Json{{"id", 1},
                                                {"first_run", true},
                                                {"auto_sync", false},
                                                {"lang", get_device_language()},
                                                {"version", 1},
                                                {"footswitch_settings", Json::object()},
                                                {"sound_settings", default_audio_settings()},
                                                {"preferences", Json::object()}});
    (void)save(setting_model(), row, true);
}

void SettingQueries::fix_if_needed() const {
    Json row;
    try {
        // DoesNotExist here means that row 1 is missing; the recreated row already has the default
        // sound settings, so they need no repair.
        row = settings_columns({"sound_settings"});
    } catch (const DoesNotExist&) {
        print_line("looks like first run, recreating setting row");
        _create_default_settings();
        return;
    }

    Json sound = row["sound_settings"];
    std::string sample_name;
    if (sound.is_object())
        if (auto it = sound.find("sample_name"); it != sound.end() && it->is_string()) sample_name = *it;
    if (!ChoicesSampleNameEnum::is_value(sample_name)) {
        print_line("fixing default click sound");
        // Anything but an object cannot keep members: it is replaced by a new object.
        if (!sound.is_object()) sound = Json::object();
        // Only this member changes. An object such as {"sample_name": "x", "volume": 3}, with "x"
        // not a valid sample, keeps its volume.
        sound["sample_name"] = ChoicesSampleNameEnum::DEFAULT;
        // Writing the single column leaves the rest of the row alone, which was not read here.
        execute_sql("UPDATE \"setting\" SET \"sound_settings\" = json(?) WHERE \"id\" = ?",
                    {to_db(setting_model().column("sound_settings"), sound), 1});
    }

    std::vector<Json> songs = select_rows(song_model(), "\"division\" IS NULL");
    if (!songs.empty()) print_line("fixing missing songs 'division' field");
    // Each song is saved separately and a refused save is passed over, so it does not hold up the
    // others. That song still has a NULL division and is selected again at the next run.
    for (Json& song : songs) {
        song["division"] = MetronomeConst::DEFAULT_DIVISION;
        (void)save(song_model(), song);
    }
}

Json SettingQueries::load_settings() const {
    const Json row = settings_columns(fields());
    Json out = Json::object();
    for (const std::string& key : fields()) out[key] = row.at(key);
    return out;
}

Json SettingQueries::get_setting(const std::string& name) const {
    // The name becomes part of the column list, which cannot be a bound value, so it must be a
    // known column before the query is made.
    if (!setting_model().has_column(name)) throw std::invalid_argument("Setting has no field " + name);
    return settings_columns({name}).at(name);
}

bool SettingQueries::update_settings(const Json& new_dict) const {
    // The new values are laid over the stored row, so columns that new_dict does not name keep
    // their contents. Anything but an object changes nothing, yet the row is still saved.
    Json row = settings_row();
    if (new_dict.is_object())
        for (const auto& [key, value] : new_dict.items())
            if (setting_model().has_column(key)) row[key] = value;
    const std::optional<int> written = save(setting_model(), row);
    // A refused write (nullopt) and a write that touched no row (0) both come out as false.
    return written && *written > 0;
}

}  // namespace rvx
