/*
 * Turns a device record into one line of text that serves as its key. A DeviceRecord goes through
 * its JSON form first, so both overloads share the same rules.
 */
#include "appcode/views/screens/connection_string.h"

namespace rvx {

namespace {

// The whole-text case comes first: "None" becomes "\None", while "a|b" becomes "a\|b", so bare
// bars come only from the separator.
QString escaped(const QString& text) {
    if (text == NO_DEVICE_KEY) return QStringLiteral("\\") + text;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\' || c == u'|') out += u'\\';
        out += c;
    }
    return out;
}

QString field_text(const Json& record, const char* key) {
    if (!record.is_object()) return NO_DEVICE_KEY;
    auto it = record.find(key);
    if (it == record.end() || it->is_null()) return NO_DEVICE_KEY;
    if (it->is_string()) return escaped(QString::fromStdString(it->get<std::string>()));
    return escaped(QString::fromStdString(it->dump()));
}

}  // namespace

QString connection_string(const Json& record) {
    return field_text(record, "label") + CONNECTION_SEPARATOR + field_text(record, "connection") +
           CONNECTION_SEPARATOR + field_text(record, "address");
}

QString connection_string(const DeviceRecord& record) { return connection_string(record.to_json()); }

}  // namespace rvx
