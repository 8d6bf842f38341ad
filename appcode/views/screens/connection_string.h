#pragma once
#include <QString>

#include "appcode/utils/footswitch/base.h"
#include "appcode/utils/json.h"

namespace rvx {

// The value of the footswitch screen's no-device row.
inline const QString NO_DEVICE_KEY = QStringLiteral("None");
inline const QString CONNECTION_SEPARATOR = QStringLiteral(" ||| ");

// The text form of a device record or of the stored footswitch settings: "label", "connection" and
// "address" joined by " ||| ", a missing or null value written "None". It keys the screen's rows,
// so distinct records give distinct texts: inside a value "\" and "|" are written "\\" and "\|",
// and a value that is the text "None" is written "\None". A value that is no text is written as
// its JSON form.
QString connection_string(const Json& record);
QString connection_string(const DeviceRecord& record);

}  // namespace rvx
