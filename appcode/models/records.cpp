// The typed records User, Setting, Song and Playlist, and the display texts of list rows.
#include "appcode/models.h"

#include <charconv>
#include <string_view>

#include "appcode/const.h"
#include "appcode/models/internal.h"
#include "kivy_translate/kvtranslate.h"

namespace rvx {

using namespace models_detail;

namespace {

// Accepts JSON numbers alone: a boolean or a text gives an empty result here, although
// integer_value() could convert it. A float loses its fraction, so 3.9 becomes 3, and a float
// outside the 64-bit range gives an empty result too.
std::optional<qint64> opt_int(const Json& row, const char* key) {
    auto it = row.find(key);
    if (it == row.end() || !it->is_number()) return std::nullopt;
    return integer_value(*it);
}

// opt_int for an int field: a 64-bit value past the int range gives its nearer bound.
std::optional<int> opt_small_int(const Json& row, const char* key) {
    if (const auto v = opt_int(row, key)) return saturated_int(*v);
    return std::nullopt;
}

// Never fails on an unexpected kind: a value that is not text comes back as its JSON text, so 12
// gives "12" and true gives "true". A missing key and a null both give an empty text; callers that
// must tell these from a stored empty text use opt_text().
QString text_of(const Json& row, const char* key) {
    auto it = row.find(key);
    if (it == row.end() || it->is_null()) return {};
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

std::optional<QString> opt_text(const Json& row, const char* key) {
    auto it = row.find(key);
    if (it == row.end() || it->is_null()) return std::nullopt;
    return text_of(row, key);
}

// The fallback stands in for a missing key or a null and for nothing else. Any other value goes
// through truth(), so 0 and an empty list give false, while the text "0" gives true because it is
// not empty.
bool flag(const Json& row, const char* key, bool fallback) {
    auto it = row.find(key);
    if (it == row.end() || it->is_null()) return fallback;
    return truth(*it);
}

// Returns a copy, and does not check its kind: a text stored where a list is expected comes
// through as text. Users of the field must test it, as Playlist::song_ids() does with is_array().
Json json_of(const Json& row, const char* key, Json fallback) {
    auto it = row.find(key);
    if (it == row.end() || it->is_null()) return fallback;
    return *it;
}

// Text that parse_uuid() cannot read gives the same empty result as a missing key, so one bad UUID
// does not stop the whole record from loading.
std::optional<QUuid> opt_uuid(const Json& row, const char* key) {
    auto it = row.find(key);
    if (it == row.end() || !it->is_string()) return std::nullopt;
    return parse_uuid(QString::fromStdString(it->get<std::string>()));
}

// The overloads turn an empty optional into an explicit null, so as_dict() keeps the key in place.
// The UUID overload writes the dashed form without braces, the same form from_db() produces, so
// dictionaries from both sources agree.
Json opt_json(const std::optional<qint64>& v) { return v ? Json(*v) : Json(nullptr); }
Json opt_json(const std::optional<int>& v) { return v ? Json(*v) : Json(nullptr); }
Json opt_json(const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(nullptr); }
Json opt_json(const std::optional<QUuid>& v) {
    return v ? Json(v->toString(QUuid::WithoutBraces).toStdString()) : Json(nullptr);
}


}  // namespace

Json User::as_dict() const {
    return Json{{"id", opt_json(id)},
                {"username", opt_json(username)},
                {"device_uuid", opt_json(device_uuid)},
                {"token", opt_json(token)}};
}

// The token shows as *** or None, so its value does not reach the resulting text. All four texts
// go into one arg() call, which substitutes in a single pass: a username that happens to contain
// "%3" is not taken for a placeholder.
QString User::describe() const {
    return QString("User(id=%1, username=%2, device_uuid=%3, token=%4)")
        .arg(id ? QString::number(*id) : "None", username.value_or("None"),
             device_uuid ? device_uuid->toString(QUuid::WithoutBraces) : "None", token ? "***" : "None");
}

User User::from_row(const Json& row) {
    return User{opt_int(row, "id"), opt_text(row, "username"), opt_uuid(row, "device_uuid"),
                opt_uuid(row, "token")};
}

Json Setting::as_dict() const {
    return Json{{"id", id},
                {"first_run", first_run},
                {"auto_sync", auto_sync},
                {"lang", lang.toStdString()},
                {"version", version.toStdString()},
                {"footswitch_settings", footswitch_settings},
                {"sound_settings", sound_settings},
                {"preferences", preferences}};
}

Setting Setting::from_row(const Json& row) {
    Setting s;
    // Unlike the other records, the id here is a plain number, so a missing one becomes 0 and
    // as_dict() writes 0 instead of null. For save() that is a present id, which selects the
    // UPDATE path unless an insert is forced.
    s.id = opt_int(row, "id").value_or(0);
    // These two fallbacks repeat the defaults of the same columns in setting_model(); change them
    // together.
    s.first_run = flag(row, "first_run", true);
    s.auto_sync = flag(row, "auto_sync", false);
    s.lang = text_of(row, "lang");
    s.version = text_of(row, "version");
    s.footswitch_settings = json_of(row, "footswitch_settings", Json::object());
    s.sound_settings = json_of(row, "sound_settings", Json::object());
    s.preferences = json_of(row, "preferences", Json::object());
    return s;
}

namespace {
// Numbers are written straight into the buffer and texts are added without quotes. Null and
// booleans get the words None, True and False in place of their JSON spelling; lists, objects and
// floats appear as JSON.
void append_value_text(std::string& out, const Json& v) {
    if (v.is_number_integer()) {
        // The longest 64-bit integer, -9223372036854775808, takes 20 characters, so to_chars()
        // cannot run out of room. It writes no terminating zero, hence the append up to the
        // returned end pointer.
        char digits[24];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, v.get<int64_t>()).ptr);
    } else if (v.is_null()) {
        out += "None";
    } else if (v.is_boolean()) {
        out += v.get<bool>() ? "True" : "False";
    } else if (v.is_string()) {
        out += v.get_ref<const std::string&>();
    } else {
        out += v.dump();
    }
}
}  // namespace

// Joins count_to, the division label and the two tempos with " | ". A row with count_to 4, tempos
// 120 and 90 and no division gives "4 | ", the label of the default division, then " | 120 | 90".
// A missing number shows as None.
std::string song_details_text(const Json& row) {
    using namespace std::string_view_literals;
    // A shared target for the four pointers, so that an absent member reads as null and no pointer
    // needs a check before use. The pointers otherwise refer into row and hold only while it is
    // unchanged.
    static const Json null_value = nullptr;
    // One pass over the members: a lookup per key would walk them four times.
    const Json *count_to = &null_value, *division = &null_value, *tempo_normal = &null_value,
               *tempo_concert = &null_value;
    if (row.is_object()) {
        for (const auto& [key, value] : row.get_ref<const Json::object_t&>()) {
            const std::string_view k = key;
            if (k == "count_to"sv) count_to = &value;
            else if (k == "division"sv) division = &value;
            else if (k == "tempo_normal"sv) tempo_normal = &value;
            else if (k == "tempo_concert"sv) tempo_concert = &value;
        }
    }
    const std::string* label = nullptr;
    // A missing, null or zero division takes the label of the default one. An integer is looked
    // up; a value of another kind, or a lookup that yields no label, leaves the pointer null and
    // shows as None below.
    if (!truth(*division)) label = MetronomeConst::division_label(MetronomeConst::DEFAULT_DIVISION);
    else if (division->is_number_integer()) label = MetronomeConst::division_label(static_cast<int>(division->get<int64_t>()));
    std::string out;
    out.reserve(40);
    append_value_text(out, *count_to);
    out += " | ";
    out += label ? std::string_view(*label) : "None"sv;
    out += " | ";
    append_value_text(out, *tempo_normal);
    out += " | ";
    append_value_text(out, *tempo_concert);
    return out;
}

QString song_details(const Json& row) { return QString::fromStdString(song_details_text(row)); }

// Counts the entries of a list or an object. For a song_order held as text it is the length of the
// text, so "abc" counts 3; a missing, null or numeric value counts 0.
QString playlist_details(const Json& row) {
    qsizetype count = 0;
    if (auto it = row.find("song_order"); it != row.end()) {
        if (it->is_array() || it->is_object()) count = static_cast<qsizetype>(it->size());
        else if (it->is_string()) count = QString::fromStdString(it->get<std::string>()).size();
    }
    return Trans::_("Songs") + ": " + QString::number(count);
}

// Goes through as_dict() so that a typed record and a raw row get their text from the same code.
// The text is a snapshot: after a tempo or the division changes, it stays old until this is called
// again.
void Song::add_details() { details = song_details(as_dict()); }

Json Song::as_dict() const {
    Json row{{"id", opt_json(id)},
             {"name", name.toStdString()},
             {"is_cover", is_cover},
             {"favorite", favorite},
             {"tempo_normal", tempo_normal},
             {"tempo_concert", tempo_concert},
             {"count_to", opt_json(count_to)},
             {"division", opt_json(division)},
             {"click_order", click_order},
             {"cdate", cdate.toStdString()},
             {"mdate", mdate.toStdString()}};
    // The key appears only once a text has been set. No column of song_model() has this name, so
    // save(), which walks the model's columns, passes over it.
    if (details) row["details"] = details->toStdString();
    return row;
}

Song Song::from_row(const Json& row) {
    Song s;
    s.id = opt_int(row, "id");
    s.name = text_of(row, "name");
    s.is_cover = flag(row, "is_cover", false);
    s.favorite = flag(row, "favorite", false);
    // The tempos fall back to 0, while count_to and division below stay empty when absent, so that
    // as_dict() gives back null for them and not a number.
    s.tempo_normal = opt_small_int(row, "tempo_normal").value_or(0);
    s.tempo_concert = opt_small_int(row, "tempo_concert").value_or(0);
    s.count_to = opt_small_int(row, "count_to");
    s.division = opt_small_int(row, "division");
    s.click_order = json_of(row, "click_order", Json::array());
    s.cdate = text_of(row, "cdate");
    s.mdate = text_of(row, "mdate");
    s.details = opt_text(row, "details");
    return s;
}

// Passes just the song order, since nothing else enters the text; a full as_dict() would also copy
// the image bytes.
void Playlist::add_details() { details = playlist_details(Json{{"song_order", song_order}}); }

// The image travels as a binary value, which to_db() binds byte for byte. As a JSON text it would
// go through text_to_blob() and be converted character by character.
Json Playlist::as_dict() const {
    Json row{{"id", opt_json(id)},
             {"name", name.toStdString()},
             {"description", description.toStdString()},
             {"image", Json::binary(std::vector<std::uint8_t>(image.begin(), image.end()))},
             {"song_order", song_order}};
    if (details) row["details"] = details->toStdString();
    return row;
}

Playlist Playlist::from_row(const Json& row) {
    Playlist p;
    p.id = opt_int(row, "id");
    p.name = text_of(row, "name");
    p.description = text_of(row, "description");
    // Binary data is taken as it is, and text is converted by the same rule to_db() uses for
    // blobs. With a null or any other kind the image keeps its initial state.
    if (auto it = row.find("image"); it != row.end()) {
        if (it->is_binary())
            p.image = QByteArray(reinterpret_cast<const char*>(it->get_binary().data()),
                                 static_cast<qsizetype>(it->get_binary().size()));
        else if (it->is_string())
            p.image = text_to_blob(it->get<std::string>());
    }
    p.song_order = json_of(row, "song_order", Json::array());
    p.details = opt_text(row, "details");
    return p;
}

// Order and duplicates are kept and entries that are not integers are skipped: [3, "4", null, 3]
// gives 3, 3. A song_order that is not a list gives no ids. The count can therefore be lower than
// the one playlist_details() shows.
std::vector<qint64> Playlist::song_ids() const {
    std::vector<qint64> ids;
    if (song_order.is_array())
        for (const Json& v : song_order)
            if (v.is_number_integer()) ids.push_back(v.get<qint64>());
    return ids;
}
}  // namespace rvx
