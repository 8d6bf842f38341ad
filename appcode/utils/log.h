#pragma once
#include <QLoggingCategory>

namespace rvx {

// The database logger: every statement the data layer runs, as text with its placeholders (bound
// values are never logged), at debug level. Warnings only unless start-up asks for debug mode
// (set_requested_log_level); QT_LOGGING_RULES overrides both.
Q_DECLARE_LOGGING_CATEGORY(lc_db)

}  // namespace rvx
