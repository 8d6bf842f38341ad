/*
 * Turns the server's partner reply into tiles ready to draw. set_partner_list filters the reply
 * into partner_list; elements() then copies that list into the cache kept by MainApp or, when the
 * cache already holds something, takes the cached list instead. From there each record passes the
 * language filter before its logo is written to a file. A record that fails a step costs only its
 * own tile, with a debug line where its data is at fault.
 */
#include "appcode/partners.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>
#include <QMimeType>
#include <QRegularExpression>
#include <algorithm>
#include <exception>

#include "appcode/utils/file_tools.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/misc.h"

namespace rvx {

bool is_partner_logo_extension(const QString& extension) {
    // Plugin format names are tried first. The MIME lookup catches suffixes that are only another
    // spelling of a readable type: "jpe" leads to image/jpeg. MatchExtension looks at the name
    // alone, so no file called "logo.jpe" has to exist.
    if (QImageReader::supportedImageFormats().contains(extension.toUtf8())) return true;
    const QMimeType type = QMimeDatabase().mimeTypeForFile("logo." + extension, QMimeDatabase::MatchExtension);
    return QImageReader::supportedMimeTypes().contains(type.name().toUtf8());
}

namespace {

// A word of letters and digits that names no type at all ("jfif" where the MIME database lacks it).
bool is_unknown_extension(const QString& extension) {
    // \z matches only at the very end, where $ would also let a trailing newline through. With
    // dots and slashes excluded too, the extension cannot change the path it is appended to.
    static const QRegularExpression word(QStringLiteral("^[a-z0-9]+\\z"));
    return word.match(extension).hasMatch() &&
           QMimeDatabase().mimeTypeForFile("logo." + extension, QMimeDatabase::MatchExtension).isDefault();
}

}  // namespace

std::optional<QString> partner_logo_file(const QString& name, const Json& record, const QString& temp_dir) {
    const auto img = record.find("img");
    const auto ext = record.find("ext");
    // find() on a value that is no object gives end(), so such a record also leaves here.
    if (img == record.end() || !img->is_string() || ext == record.end() || !ext->is_string()) {
        debug_print("partner without logo:", name);
        return std::nullopt;
    }
    const QString extension = QString::fromStdString(ext->get<std::string>()).toLower();
    const bool named = is_partner_logo_extension(extension);
    // Three outcomes: "png" is named and goes on; a word the MIME database lacks goes on but has
    // its content tested after writing; "txt" is known as something other than a picture and stops
    // before any file is made.
    const bool by_content = !named && is_unknown_extension(extension);
    if (!named && !by_content) {
        debug_print("partner logo of unknown type:", name);
        return std::nullopt;
    }
    // The stem depends on the name alone, so a later call for the same partner asks for the same
    // file.
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex();
    const QString stem = "partner_" + QString::fromLatin1(digest.left(16));
    QString path;
    try {
        path = base64_image_to_temp_file(stem, QString::fromStdString(img->get<std::string>()), extension, temp_dir);
    } catch (const std::exception& e) {
        debug_print("partner logo not written:", name, e.what());
        return std::nullopt;
    }
    // Under an extension nothing knows, the picture must be one Qt reads by its content.
    if (by_content && !QImageReader(path).canRead()) {
        debug_print("partner logo of unknown type:", name);
        // The file had to exist before its content could be tested; a refused one must not stay in
        // temp_dir.
        QFile::remove(path);
        return std::nullopt;
    }
    return path;
}

bool is_partner_record(const Json& record) {
    if (!record.is_object()) return false;
    for (const char* key : {"img", "ext", "link"})
        if (const auto it = record.find(key); it == record.end() || !it->is_string()) return false;
    const auto langs = record.find("langs");
    if (langs == record.end() || !langs->is_array()) return false;
    // An empty "langs" passes, as all_of is true for no elements; such a partner appears only
    // under show_all.
    return std::all_of(langs->begin(), langs->end(), [](const Json& code) { return code.is_string(); });
}

void PartnersList::set_partner_list(const Json& result) {
    // Emptied before the check, so a reply that is no object leaves an empty list, not the
    // previous one. An empty list also keeps cache_empty() true after elements() has stored it.
    partner_list = Json::object();
    if (!result.is_object()) return;
    // The names of an object are unique already: each record is appended, never looked up.
    auto& kept = partner_list.get_ref<Json::object_t&>();
    for (const auto& [name, record] : result.items()) {
        if (!is_partner_record(record)) {
            debug_print("partner record incomplete:", name);
            continue;
        }
        Json fields = Json::object();
        for (const char* key : {"langs", "img", "ext", "link"}) fields[key] = record.at(key);
        kept.emplace_back(name, std::move(fields));
    }
}

bool PartnersList::cache_empty(const MainApp& app) {
    return !app.partners_cached.is_object() || app.partners_cached.empty();
}

std::string PartnersList::language() const {
    const auto it = app_.settings.find("lang");
    if (it != app_.settings.end() && it->is_string()) return it->get<std::string>();
    return "EN";
}

std::vector<PartnerTile> PartnersList::elements() {
    const std::string lang = language();
    // The cache outlives this object: a new PartnersList starts with a null partner_list and gets
    // its records from here. With both empty or null there is simply nothing to draw.
    if (cache_empty(app_)) {
        if (partner_list.is_object()) app_.partners_cached = partner_list;
    } else {
        partner_list = app_.partners_cached;
    }
    std::vector<PartnerTile> tiles;
    if (!partner_list.is_object()) return tiles;
    for (const auto& [key, record] : partner_list.items()) {
        const QString name = QString::fromStdString(key);
        // Checked here too, because partner_list is public and the cache lives in MainApp; the
        // at() and get() calls below would throw on a malformed record.
        if (!is_partner_record(record)) {
            debug_print("partner record incomplete:", name);
            continue;
        }
        const Json& langs = record.at("langs");
        // The match is exact, so "en" in "langs" does not satisfy "EN". Filtering before
        // partner_logo_file avoids writing logos for hidden partners.
        if (!show_all && std::find(langs.begin(), langs.end(), Json(lang)) == langs.end()) continue;
        const auto logo = partner_logo_file(name, record, app_.temp_dir);
        if (!logo) continue;
        tiles.push_back({name, QString::fromStdString(record.at("link").get<std::string>()), *logo});
    }
    return tiles;
}

}  // namespace rvx
