/*
 * Defines the database logger, silent below warnings unless configured otherwise.
 */
#include "appcode/utils/log.h"

namespace rvx {

Q_LOGGING_CATEGORY(lc_db, "rytmovex.db", QtWarningMsg)

}  // namespace rvx
