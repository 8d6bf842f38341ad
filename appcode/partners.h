#pragma once
// The partner offers of the partners screen: the per-run cache, the language filter and the logo
// files. The screen owns one PartnersList and draws the tiles it gives.
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "appcode/utils/json.h"

namespace rvx {

class MainApp;

// One tile: the logo file and the partner's page (opened through the toolkit's open_web_address,
// which takes only http and https addresses).
struct PartnerTile {
    QString name;
    QString link;
    QString logo_path;
};

// Whether a logo file may have this extension (lower case): it names a picture format that the
// installed Qt image plugins read (QImageReader::supportedImageFormats).
bool is_partner_logo_extension(const QString& extension);

// The logo file of a partner record ("img" Base64, "ext") in temp_dir, written at its first use:
// "partner_" and 16 hex digits of the SHA-256 of the partner's name, then the extension in lower
// case, so every partner has a name of its own and nothing of the server's text reaches the path.
// nullopt (and a debug line) for an extension that names no readable format, a missing or
// undecodable image, or a file that cannot be written.
std::optional<QString> partner_logo_file(const QString& name, const Json& record, const QString& temp_dir);

// An object whose "langs" is a list of texts and whose "img", "ext" and "link" are texts.
bool is_partner_record(const Json& record);

class PartnersList {
public:
    explicit PartnersList(MainApp& app) : app_(app) {}

    Json partner_list;      // partner name -> record; null until a list arrived
    bool show_all = false;  // false: only the partners whose "langs" hold the current language

    // Takes the reply's "result": the records that can make a tile, each with only its "langs",
    // "img", "ext" and "link", in the reply's order (see is_partner_record); the rest is left out.
    // Nothing else of the reply is copied.
    void set_partner_list(const Json& result);

    // Nothing is cached in MainApp::partners_cached (null or an empty object).
    static bool cache_empty(const MainApp& app);
    // At the first display: true when the list must be requested from the server
    // (ServerApi::send_list_partners with the screen as caller), false when elements() can draw.
    bool needs_request() const { return cache_empty(app_); }
    // MainApp::settings "lang", "EN" when absent.
    std::string language() const;
    // "down" shows every partner, any other state only those of the language.
    void toggle_show_all(const QString& state) { show_all = state == "down"; }
    // The tiles to draw, in the list's order. An empty cache takes partner_list; otherwise
    // partner_list becomes the cached list. A record that is no partner record (is_partner_record)
    // or whose logo cannot be made is left out.
    std::vector<PartnerTile> elements();

private:
    MainApp& app_;
};

}  // namespace rvx
