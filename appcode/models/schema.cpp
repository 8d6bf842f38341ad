// The column descriptions of the four tables.
#include "appcode/models.h"

namespace rvx {

// A default of kind Now is worked out at the moment of the call, so two calls can give different
// times. A column without a default gives null.
Json Column::new_value() const {
    switch (default_kind) {
        case DefaultKind::Value: return default_value;
        case DefaultKind::Now: return now_datetime_text();
        case DefaultKind::None: break;
    }
    return nullptr;
}

// Compares names exactly, case included, and gives null for an unknown one. The pointer leads into
// columns, so it lives as long as this description does and must not be kept across a change to
// that vector.
const Column* ModelMeta::find(const std::string& name) const {
    for (const Column& c : columns)
        if (c.name == name) return &c;
    return nullptr;
}

// For names that have to exist, such as "id" in an UPDATE: an unknown name throws instead of
// returning null. Use find() where absence is a normal answer.
const Column& ModelMeta::column(const std::string& name) const {
    if (const Column* c = find(name)) return *c;
    throw std::out_of_range("model " + class_name + " has no field " + name);
}

namespace {
using K = ColumnKind;
using D = DefaultKind;

// The Auto kind is what save_once() looks at: such a column stays out of the SET list of an
// UPDATE, and out of an INSERT when its value is null, which leaves SQLite to assign the number.
Column id_column() { return {"id", K::Auto, "INTEGER", false}; }
}  // namespace

// Built at the first call and kept until the program ends, as are the other three descriptions.
// References to it and pointers to its columns therefore stay usable, which all_models() and the
// column lists of the reads rely on.
const ModelMeta& user_model() {
    static const ModelMeta meta{"User", "user",
                                {id_column(),
                                 {"username", K::Char, "VARCHAR(255)", true},
                                 {"device_uuid", K::UUID, "TEXT", true},
                                 {"token", K::UUID, "TEXT", true}}};
    return meta;
}

// Version has no default, so new_record() leaves it out unless the caller's data supplies it. The
// JSON defaults are empty objects, matching the fallbacks in Setting::from_row().
const ModelMeta& setting_model() {
    static const ModelMeta meta{"Setting", "setting",
                                {id_column(),
                                 {"first_run", K::Boolean, "INTEGER", false, D::Value, true},
                                 {"auto_sync", K::Boolean, "INTEGER", false, D::Value, false},
                                 {"lang", K::Char, "VARCHAR(255)", false, D::Value, "EN"},
                                 {"version", K::Char, "VARCHAR(255)", false},
                                 {"footswitch_settings", K::JSON, "JSON", false, D::Value, Json::object()},
                                 {"sound_settings", K::JSON, "JSON", false, D::Value, Json::object()},
                                 {"preferences", K::JSON, "JSON", false, D::Value, Json::object()}}};
    return meta;
}

// The two tempos have no default and must come from the data given to new_record(). The two
// date-time columns are filled by separate clock reads there, so in a fresh record they can differ
// by some microseconds.
const ModelMeta& song_model() {
    static const ModelMeta meta{"Song", "song",
                                {id_column(),
                                 {"name", K::Char, "VARCHAR(255)", false, D::None, nullptr, true},
                                 {"is_cover", K::Boolean, "INTEGER", false, D::Value, false},
                                 {"favorite", K::Boolean, "INTEGER", false, D::Value, false},
                                 {"tempo_normal", K::Integer, "INTEGER", false},
                                 {"tempo_concert", K::Integer, "INTEGER", false},
                                 {"count_to", K::SmallInteger, "INTEGER", true},
                                 {"division", K::SmallInteger, "INTEGER", true},
                                 {"click_order", K::JSON, "JSON", false, D::Value, Json::array()},
                                 {"cdate", K::DateTime, "DATETIME", false, D::Now},
                                 {"mdate", K::DateTime, "DATETIME", false, D::Now}}};
    return meta;
}

// The image default is given as text although the column is a blob; to_db() makes bytes of it
// through text_to_blob() when the record is saved.
const ModelMeta& playlist_model() {
    static const ModelMeta meta{"Playlist", "playlist",
                                {id_column(),
                                 {"name", K::Char, "VARCHAR(255)", false, D::None, nullptr, true},
                                 {"description", K::Char, "VARCHAR(255)", false, D::Value, ""},
                                 {"image", K::Blob, "BLOB", false, D::Value, ""},
                                 {"song_order", K::JSON, "JSON", false, D::Value, Json::array()}}};
    return meta;
}

// The order is fixed: user, setting, song, playlist. The pointers refer to the static descriptions
// and are not owned by the list.
const std::vector<const ModelMeta*>& all_models() {
    static const std::vector<const ModelMeta*> models = {&user_model(), &setting_model(), &song_model(),
                                                         &playlist_model()};
    return models;
}

}  // namespace rvx
