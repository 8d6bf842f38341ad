/*
 * Loads compiled gettext catalogues and answers text lookups from them. Trans::switch_language
 * turns a code into candidate folders, reads each MO file found there through MoBytes and
 * publishes the resulting chain in g_current as one unchangeable object. Lookups take a snapshot
 * of it and try the catalogues in order, falling back to the id itself. TransDict holds the table
 * that translation_table builds from kv_translations.
 */
#include "kivy_translate/kvtranslate.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace rvx {

// entries_ keeps the order of insertion, while index_ holds positions into it sorted by id:
// inserting "b" and then "a" gives the entries b, a and the index 1, 0. The binary searches depend
// on that sorting. A known id gets the new text and keeps its place.
void TransDict::insert(const QString& id, const QString& text) {
    auto it = std::lower_bound(index_.begin(), index_.end(), id,
                               [this](int pos, const QString& key) { return entries_[pos].first < key; });
    if (it != index_.end() && entries_[*it].first == id) {
        entries_[*it].second = text;
        return;
    }
    entries_.emplace_back(id, text);
    index_.insert(it, static_cast<int>(entries_.size() - 1));
}

// An absent id yields MISSING and is not added.
QString TransDict::operator[](const QString& id) const {
    auto it = std::lower_bound(index_.begin(), index_.end(), id,
                               [this](int pos, const QString& key) { return entries_[pos].first < key; });
    if (it != index_.end() && entries_[*it].first == id) return entries_[*it].second;
    return MISSING;
}

bool TransDict::contains(const QString& id) const {
    auto it = std::lower_bound(index_.begin(), index_.end(), id,
                               [this](int pos, const QString& key) { return entries_[pos].first < key; });
    return it != index_.end() && entries_[*it].first == id;
}

// ---- MO reader ---------------------------------------------------------------------------------

namespace {

constexpr uint32_t MO_MAGIC = 0x950412de;

// Bounds-checked reading of an MO file in either byte order. It refers to the caller's data, which
// must outlive it, and detect_byte_order must run before word gives meaningful numbers.
class MoBytes {
public:
    MoBytes(const QByteArray& data, const QString& path) : data_(data), path_(path) {}

    // The magic number shows the order: on a little-endian machine the bytes de 12 04 95 read as
    // MO_MAGIC, while 95 04 12 de read as 0xde120495 and match only once swapped.
    void detect_byte_order() {
        const uint32_t magic = raw(0);
        if (magic == MO_MAGIC) {
            swap_ = false;
        } else if (swap(magic) == MO_MAGIC) {
            swap_ = true;
        } else {
            fail("bad magic number");
        }
    }
    uint32_t word(uint32_t offset) const {
        const uint32_t v = raw(offset);
        return swap_ ? swap(v) : v;
    }
    QByteArray slice(uint32_t offset, uint32_t length) const {
        // Added in 64 bits, because a 32-bit sum of a large offset and length could wrap round and
        // pass the test.
        if (uint64_t(offset) + length > uint64_t(data_.size())) fail("string outside the file");
        return data_.mid(offset, length);
    }
    [[noreturn]] void fail(const char* what) const {
        throw TranslationError(EIO, "Invalid MO file " + path_.toStdString() + ": " + what);
    }

private:
    static uint32_t swap(uint32_t v) {
        return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
    }
    uint32_t raw(uint32_t offset) const {
        if (uint64_t(offset) + 4 > uint64_t(data_.size())) fail("truncated file");
        uint32_t v;
        // Copied because an offset taken from the file need not be aligned for a 32-bit read.
        std::memcpy(&v, data_.constData() + offset, 4);
        return v;
    }

    const QByteArray& data_;
    QString path_;
    bool swap_ = false;
};

// The charset named by the header's Content-Type line, or an empty text.
QString header_charset(const QByteArray& header) {
    static const QRegularExpression re(QStringLiteral("^content-type:.*charset=([^\\s;]+)"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::MultilineOption);
    // Latin-1 maps every byte to a character, so the header can be searched before its charset is
    // known.
    const auto m = re.match(QString::fromLatin1(header));
    return m.hasMatch() ? m.captured(1) : QString();
}

// Folder stem per code: the full locale name ("pl_PL.ISO8859-2") the rows are built from.
QString full_locale_name(const QString& code) {
    // A code without a row is returned unchanged and gives a single folder name.
    if (code == QLatin1String("en")) return QStringLiteral("en_US.ISO8859-1");
    if (code == QLatin1String("pl")) return QStringLiteral("pl_PL.ISO8859-2");
    if (code == QLatin1String("de")) return QStringLiteral("de_DE.ISO8859-1");
    return code;
}

using Chain = std::vector<std::shared_ptr<const Trans::Catalogue>>;
// The language in force: its code as switched to and its catalogues.
struct Current {
    std::string language;
    Chain chain;
};
// Read on any thread (show_error translates on the main thread, but texts may be built off it).
std::atomic<std::shared_ptr<const Current>> g_current;

}  // namespace

// Collects the raw byte pairs first and decodes them afterwards, since the charset is stated in
// the header entry. Any damage throws, so no partly filled catalogue is returned.
std::shared_ptr<const Trans::Catalogue> Trans::Catalogue::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw TranslationError(EIO, "Cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
    }
    const QByteArray data = file.readAll();
    MoBytes mo(data, path);
    mo.detect_byte_order();
    // The upper 16 bits hold the major revision; 0 and 1 are accepted.
    if ((mo.word(4) >> 16) > 1) mo.fail("unsupported revision");
    const uint32_t count = mo.word(8);
    const uint32_t originals = mo.word(12);
    const uint32_t translations = mo.word(16);
    // Each message needs an 8-byte entry in a table, so a larger count cannot be true. Checking
    // this first keeps a damaged count from reserving huge memory.
    if (uint64_t(count) * 8 > uint64_t(data.size())) mo.fail("bad message count");

    std::vector<std::pair<QByteArray, QByteArray>> raw;
    raw.reserve(count);
    QByteArray header;
    for (uint32_t i = 0; i < count; ++i) {
        // A table entry is the length followed by the offset: for i = 2 they lie at originals + 16
        // and originals + 20.
        const QByteArray id = mo.slice(mo.word(originals + 8 * i + 4), mo.word(originals + 8 * i));
        const QByteArray text = mo.slice(mo.word(translations + 8 * i + 4), mo.word(translations + 8 * i));
        // The entry with the empty id is the header, not a message.
        if (id.isEmpty()) {
            header = text;
            continue;
        }
        // A plural entry holds "singular\0plural" and its forms "\0"-separated: keep the first.
        const int id_end = id.indexOf('\0');
        const int text_end = text.indexOf('\0');
        raw.emplace_back(id_end < 0 ? id : id.left(id_end), text_end < 0 ? text : text.left(text_end));
    }

    auto catalogue = std::make_shared<Catalogue>();
    catalogue->path = path;
    catalogue->charset = header_charset(header);
    const QString charset = catalogue->charset.isEmpty() ? QStringLiteral("UTF-8") : catalogue->charset;
    QStringDecoder decoder(charset.toLatin1().constData());
    if (!decoder.isValid()) mo.fail(("unknown charset " + charset.toStdString()).c_str());
    auto decode = [&](const QByteArray& bytes) {
        QString s = decoder.decode(bytes);
        if (decoder.hasError()) mo.fail("text not in the header's charset");
        return s;
    };
    catalogue->messages.reserve(static_cast<qsizetype>(raw.size()));
    for (const auto& [id, text] : raw) catalogue->messages.insert(decode(id), decode(text));
    return catalogue;
}

// The pointer leads into the catalogue and is valid only while that lives and stays unchanged;
// Trans::_ copies the text while holding its snapshot.
const QString* Trans::Catalogue::find(const QString& id) const {
    auto it = messages.constFind(id);
    return it == messages.constEnd() ? nullptr : &it.value();
}

// ---- Trans -------------------------------------------------------------------------------------

std::vector<QString> Trans::kv_translations;

// Candidates run from the most to the least specific: "PL" gives pl_PL.ISO8859-2, pl_PL,
// pl.ISO8859-2 and pl. For "fr" all four are equal and one remains.
std::vector<QString> Trans::language_folders(const std::string& language) {
    const QString code = QString::fromStdString(language).toLower();
    if (code.isEmpty()) return {};
    const QString full = full_locale_name(code);
    const int dot = full.indexOf('.');
    const QString charset = dot < 0 ? QString() : full.mid(dot);
    const QString with_territory = dot < 0 ? full : full.left(dot);
    const QString lang = with_territory.section('_', 0, 0);
    std::vector<QString> folders;
    for (const QString& f : {full, with_territory, lang + charset, lang}) {
        if (std::find(folders.begin(), folders.end(), f) == folders.end()) folders.push_back(f);
    }
    return folders;
}

// Paths are relative to the current folder. All catalogues found are kept, in candidate order, so
// a later one can fill gaps. One that exists but cannot be read throws even if others would do.
std::vector<std::shared_ptr<const Trans::Catalogue>> Trans::load_catalogues(const std::string& language) {
    std::vector<std::shared_ptr<const Catalogue>> found;
    for (const QString& folder : language_folders(language)) {
        const QString path = QStringLiteral("locale/") + folder + QStringLiteral("/LC_MESSAGES/") + DOMAIN +
                             QStringLiteral(".mo");
        if (QFileInfo(path).isFile()) found.push_back(Catalogue::load(path));
    }
    if (found.empty()) {
        throw TranslationError(ENOENT, "[Errno 2] No translation file found for domain: '" +
                                           DOMAIN.toStdString() + "'");
    }
    return found;
}

void Trans::switch_language(const std::string& language) {
    // Load before anything changes: a code without a readable catalogue leaves the language in force.
    auto current = std::make_shared<const Current>(Current{language, load_catalogues(language)});
    // The swap is atomic: a reader holding the former object keeps it alive and sees its language
    // and chain together.
    g_current.store(std::move(current));
}

std::shared_ptr<const TransDict> Trans::translation_table() {
    auto table = std::make_shared<TransDict>();
    for (const auto& id : kv_translations) table->insert(id, _(id));
    return table;
}

// The first catalogue with the id wins. Before the first switch each id is its own text.
QString Trans::_(const QString& id) {
    const auto current = g_current.load();
    if (!current) return id;
    for (const auto& catalogue : current->chain) {
        if (const QString* text = catalogue->find(id)) return *text;
    }
    return id;
}

std::string Trans::get_current_language() {
    const auto current = g_current.load();
    return current ? current->language : std::string();
}

std::vector<std::shared_ptr<const Trans::Catalogue>> Trans::catalogues() {
    const auto current = g_current.load();
    return current ? current->chain : Chain{};
}

}  // namespace rvx
