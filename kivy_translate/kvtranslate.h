#pragma once
#include <QString>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// Translation runtime over the gettext catalogues of the domain "kivyapp" in "locale/".
class Trans {
public:
    // Loads the catalogue of language ("EN", "PL", "DE") and makes it current.
    static void switch_language(const std::string& language);
    // Builds a new TransDict over kv_translations and puts it into MainApp.trans.
    static void refresh_translations();
    // The text of id in the current language, or id itself.
    static QString _(const QString& id);
    static QString _(const char* id) { return _(QString::fromUtf8(id)); }
    static std::string get_current_language();
    // The message ids offered to the widgets, in order.
    static std::vector<QString> kv_translations;

    struct Catalogue;
    static std::vector<std::shared_ptr<const Catalogue>> catalogues();

private:
    static std::vector<std::shared_ptr<const Catalogue>> catalogues_;
};

}  // namespace rvx
