#pragma once
// What the files of the data layer (appcode/models/*.cpp) share among themselves; the rest of the
// program includes appcode/models.h.
#include <QByteArray>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "appcode/models.h"

namespace rvx::models_detail {

// ---- values.cpp ---------------------------------------------------------------------------------

// A UUID in any of the accepted text forms (hyphens, braces, "urn:uuid:" optional), else nullopt.
std::optional<QUuid> parse_uuid(QString text);
// The integer part of a number that an integer column can hold (64 bits); nullopt for one out
// of that range, an infinity or NaN.
std::optional<int64_t> integer_part(double v);
// A value as an integer column stores it: integers within 64 bits, the integer part of other
// numbers, 1 and 0 for the booleans, texts of digits; nullopt for anything else.
std::optional<int64_t> integer_value(const Json& v);
// The value as a boolean column stores it: null, false, zero and empty values are false.
bool truth(const Json& v);
// A text stored in a blob column: characters up to U+00FF as one byte, others escaped.
QByteArray text_to_blob(const std::string& utf8);
// The stored form itself: "YYYY-MM-DD HH:MM:SS" with an optional six-digit non-zero fraction.
bool is_canonical_datetime(const std::string& t);

// ---- connection.cpp -----------------------------------------------------------------------------

// One of our own identifiers as SQL text, in double quotes.
QString quoted(const std::string& identifier);

struct ExecResult {
    std::vector<std::vector<QVariant>> rows;
    qint64 affected = 0;
    QVariant last_id;
};

// Runs one statement on the shared connection with its values bound; the rows of a SELECT (unless
// want_rows is false), else the rows affected and the id inserted.
ExecResult run_sql(const QString& sql, const QVariantList& binds, bool want_rows = true);

}  // namespace rvx::models_detail
