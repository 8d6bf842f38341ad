#pragma once
#include <QLoggingCategory>

namespace rvx {

// The GUI's and the database's diagnostic categories; start-up sets their level
// (debug in debug mode, warnings otherwise).
Q_DECLARE_LOGGING_CATEGORY(lc_gui)
Q_DECLARE_LOGGING_CATEGORY(lc_db)

}  // namespace rvx
