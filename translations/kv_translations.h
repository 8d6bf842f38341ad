#pragma once
#include <QString>
#include <utility>
#include <vector>

namespace rvx {

// The message ids the widgets read through MainApp::trans(), in order, each with its text in the
// language current when the table was first loaded (right after the first language switch).
using KvTranslations = std::vector<std::pair<QString, QString>>;
const KvTranslations& kv_translations();

// The ids of kv_translations(), in order, without loading its texts: what Trans::kv_translations is
// set to at start-up, before the first language switch.
std::vector<QString> kv_translation_ids();

}  // namespace rvx
