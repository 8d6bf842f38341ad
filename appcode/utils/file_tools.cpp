#include "appcode/utils/file_tools.h"

namespace rvx {
// Placeholder until the file tools land.
std::vector<float> read_float32_wav(const std::string& file_name) {
    throw WavError("Broken wave file: " + file_name);
}
QString prepare_temp_dir() { return {}; }
void clean_temp_dir() {}
}  // namespace rvx
