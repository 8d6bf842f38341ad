#include "appcode/utils/log.h"

namespace rvx {

Q_LOGGING_CATEGORY(lc_gui, "rytmovex.gui")
Q_LOGGING_CATEGORY(lc_db, "rytmovex.db")

}  // namespace rvx
