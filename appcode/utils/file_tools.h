#pragma once
#include <QString>
#include <stdexcept>
#include <string>
#include <vector>

namespace rvx {

// Refusal of read_float32_wav; what() is the message shown for the file.
class WavError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a RIFF/WAVE file of 32-bit IEEE float samples whole and returns the samples of its data chunk.
std::vector<float> read_float32_wav(const std::string& file_name);

// The per-run temporary folder ("rytmovex_..." in the system temporary folder, owner only).
QString prepare_temp_dir();
void clean_temp_dir();

}  // namespace rvx
