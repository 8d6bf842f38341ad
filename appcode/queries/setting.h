#pragma once
#include <string>
#include <vector>

#include "appcode/models.h"

namespace rvx {

// The settings row (id 1): start-up creation and repair, loading, single-key reads and writes.
class SettingQueries {
public:
    // Keys load_settings returns, in order.
    static const std::vector<std::string>& fields();
    static Json default_audio_settings();

    // Creates the missing tables (setting, song, playlist, user), the default settings row when the
    // setting table was created here, and the account row when user is empty.
    void init_if_empty() const;
    // Start-up repairs: a missing settings row, an invalid click sound, songs without division.
    void fix_if_needed() const;
    // first_run, auto_sync, lang, version, footswitch_settings, sound_settings of row 1.
    Json load_settings() const;
    // The current value of column name of row 1; std::invalid_argument for a name that is no column.
    Json get_setting(const std::string& name) const;
    // Replaces the named columns of row 1 (JSON values whole); keys that are no column are ignored.
    // False when nothing was stored (a refused write, also written as a debug line); an engine
    // failure throws.
    bool update_settings(const Json& new_dict) const;

    void _create_default_settings() const;
};

}  // namespace rvx
