#pragma once
#include <QHash>
#include <QString>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Marks a literal message id that code translates later through Trans::_ (table entries, choice
// labels). The catalogue tool extracts the arguments of `_` and `N_`; N_ itself changes nothing.
#ifndef N_
#define N_(text) text
#endif

namespace rvx {

// Ordered table message id -> text read by the widgets; an id it lacks reads "???????".
class TransDict {
public:
    static inline const QString MISSING = QStringLiteral("???????");
    void insert(const QString& id, const QString& text);
    QString operator[](const QString& id) const;
    bool contains(const QString& id) const;
    int size() const { return static_cast<int>(entries_.size()); }
    const std::vector<std::pair<QString, QString>>& entries() const { return entries_; }

private:
    std::vector<std::pair<QString, QString>> entries_;
    std::vector<int> index_;  // entries_ positions sorted by id
};

// A catalogue that cannot be found or read. error_code() is an errno value: ENOENT when no
// catalogue of the language exists, EIO for a file that cannot be read or parsed.
class TranslationError : public std::runtime_error {
public:
    TranslationError(int error_code, const std::string& message)
        : std::runtime_error(message), error_code_(error_code) {}
    int error_code() const { return error_code_; }

private:
    int error_code_;
};

// Translation runtime over the gettext catalogues of the domain "kivyapp" in "locale/" (relative
// to the working folder). It knows nothing of the application: its callers keep what they need of it.
class Trans {
public:
    static inline const QString DOMAIN = QStringLiteral("kivyapp");

    // Loads the catalogue of language ("EN", "PL", "DE"; any case) and makes it current. Throws
    // TranslationError when no catalogue is found or one cannot be read; then nothing changes:
    // the previous language and its `_` stay in force. The caller stores the code it keeps
    // (MainApp::_init_translations: the setting "lang").
    static void switch_language(const std::string& language);
    // A new TransDict over kv_translations in the current language, for the caller to publish
    // (MainApp::set_trans).
    static std::shared_ptr<const TransDict> translation_table();
    // The text of id in the current language, or id itself (also before the first switch).
    static QString _(const QString& id);
    static QString _(const char* id) { return _(QString::fromUtf8(id)); }
    // The code of the language in force, as it was switched to; empty before the first switch.
    static std::string get_current_language();
    // The message ids offered to the widgets, in order.
    static std::vector<QString> kv_translations;

    // One compiled catalogue (GNU MO file, either byte order), decoded with its header's charset.
    struct Catalogue {
        QString path;
        QString charset;
        QHash<QString, QString> messages;  // msgid -> first msgstr; the header entry is left out

        // Throws TranslationError(EIO, ...) for a file that cannot be read or is no MO catalogue.
        static std::shared_ptr<const Catalogue> load(const QString& path);
        const QString* find(const QString& id) const;
    };

    // The language folders tried for a code, in order: "pl" -> pl_PL.ISO8859-2, pl_PL,
    // pl.ISO8859-2, pl. Empty for a code without a known locale.
    static std::vector<QString> language_folders(const std::string& language);
    // Every catalogue found for language, in folder order. Throws like switch_language.
    static std::vector<std::shared_ptr<const Catalogue>> load_catalogues(const std::string& language);
    // The catalogues in force, consulted in order.
    static std::vector<std::shared_ptr<const Catalogue>> catalogues();
};

}  // namespace rvx
