/*
 * Builds WAV files byte by byte and checks what read_float32_wav makes of them: samples, a refusal
 * with an exact message, or an unpacking error. Small helpers nest from little-endian numbers
 * through chunks to a whole RIFF file, and can declare sizes that differ from the real ones. A
 * table of such files drives one parameterised test, which writes each to a temporary folder and
 * reads it back. Separate tests cover truncation at each length and paths that cannot be read.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "appcode/utils/file_tools.h"

using namespace rvx;

namespace {

// Low byte first, as RIFF stores numbers: 48000 is 0xBB80 and gives the bytes 80 BB. The braces
// list two characters, so zero bytes count towards the length.
std::string u16(std::uint16_t v) { return {char(v & 0xff), char(v >> 8)}; }
std::string u32(std::uint32_t v) { return u16(v & 0xffff) + u16(v >> 16); }
// Copies the bit pattern instead of converting the value: 0.5f is 0x3F000000 and is written as 00
// 00 00 3F.
std::string f32(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return u32(bits);
}
std::string floats(std::initializer_list<float> values) {
    std::string out;
    for (float v : values) out += f32(v);
    return out;
}
// A chunk with its declared size (the body's length unless given) and the RIFF pad byte after an
// odd body unless pad is false.
std::string chunk(const std::string& id, const std::string& body, std::int64_t declared = -1, bool pad = true) {
    // The 64-bit parameter leaves room for -1 as "not given" beside each 32-bit size. The pad byte
    // is not part of the declared size: the body "abc" declares 3 but takes four bytes after the
    // header.
    std::string out = id + u32(declared < 0 ? std::uint32_t(body.size()) : std::uint32_t(declared)) + body;
    if (pad && body.size() % 2 == 1) out += '\0';
    return out;
}
std::string fmt(std::uint16_t format = 3, std::uint16_t channels = 1, std::uint16_t bits = 32,
                const std::string& extra = "") {
    // Bytes per frame over all channels: mono at 32 bits gives 4, stereo 8, and zero channels 0.
    // Any extra bytes follow the 16 bytes of fixed fields and count towards the chunk's size.
    const std::uint16_t align = std::uint16_t(channels * bits / 8);
    return chunk("fmt ", u16(format) + u16(channels) + u32(48000) + u32(48000 * align) + u16(align) + u16(bits) + extra);
}
// The default size counts "WAVE" and the chunks but not the first eight bytes, so a file without
// chunks declares 4.
std::string riff(const std::string& chunks, std::int64_t riff_size = -1) {
    return "RIFF" + u32(riff_size < 0 ? std::uint32_t(4 + chunks.size()) : std::uint32_t(riff_size)) + "WAVE" + chunks;
}

const std::string kMono = floats({0.5f, -0.25f, 1.5f});

// Samples means the values must match, Refused a WavError with the given message, and Unpack a
// WavUnpackError whose text is not compared.
enum class Outcome { Samples, Refused, Unpack };

struct WavCase {
    const char* name;
    std::string bytes;
    Outcome outcome;
    std::vector<float> samples = {};
    const char* message = "";
};

std::vector<WavCase> wav_cases() {
    const char* not_wav = "To nie jest plik WAV!";
    const char* not_wave = "Plik nie jest w formacie WAVE!";
    const char* not_float = "File is not float32!";
    const char* broken = "Broken wave file";
    const std::vector<float> mono = {0.5f, -0.25f, 1.5f};
    // Chunks are read to the end of the file, so a later data chunk replaces the first and a later
    // integer fmt still refuses the file. Data declared past the end is cut to what is there: 12
    // bytes give three samples, but 6 leave half a float and fail to unpack. The size 0xffffffff
    // is odd, so adding its pad byte in 32 bits would wrap to 0. In FmtDeclaringLessThanItsFields,
    // substr(8, 16) strips the chunk header and the 16-byte body is declared as 8.
    return {
        {"Mono", riff(fmt() + chunk("data", kMono)), Outcome::Samples, mono},
        {"ValuesComeBackUnscaledAndUntested", riff(fmt() + chunk("data", floats({-3.0f, 1e30f}))), Outcome::Samples,
         {-3.0f, 1e30f}},
        {"EmptyFile", "", Outcome::Refused, {}, not_wav},
        {"ShorterThanMagic", "RIF", Outcome::Refused, {}, not_wav},
        {"WrongRiffMagic", "RIFX" + u32(4) + "WAVE", Outcome::Refused, {}, not_wav},
        {"WrongWaveMagic", "RIFF" + u32(4) + "WAVX" + fmt(), Outcome::Refused, {}, not_wave},
        {"RiffShorterThanTwelveBytes", "RIFF" + u16(4), Outcome::Refused, {}, not_wave},
        {"IntegerPcm", riff(fmt(1, 1, 16) + chunk("data", kMono)), Outcome::Refused, {}, not_float},
        {"Extensible", riff(fmt(65534, 1, 32, u16(22) + std::string(22, '\0')) + chunk("data", kMono)),
         Outcome::Refused, {}, not_float},
        {"SixtyFourBitFloat", riff(fmt(3, 1, 64) + chunk("data", kMono + f32(0))), Outcome::Refused, {}, not_float},
        {"NonFloatFmtAfterData", riff(fmt() + chunk("data", kMono) + fmt(1, 1, 16)), Outcome::Refused, {}, not_float},
        {"EighteenByteFmt", riff(fmt(3, 1, 32, u16(0)) + chunk("data", kMono)), Outcome::Samples, mono},
        {"OtherChunksSkipped",
         riff(chunk("LIST", "INFOISFT" + u32(4) + "rvx!") + fmt() + chunk("fact", u32(3)) + chunk("data", kMono) +
              chunk("LIST", "abcd")),
         Outcome::Samples, mono},
        {"OddChunkIsPadded", riff(fmt() + chunk("note", "abc") + chunk("data", kMono)), Outcome::Samples, mono},
        {"OddFmtIsPadded", riff(fmt(3, 1, 32, "x") + chunk("data", kMono)), Outcome::Samples, mono},
        {"StereoGivesFirstChannel", riff(fmt(3, 2) + chunk("data", floats({0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f}))),
         Outcome::Samples, {0.1f, 0.2f, 0.3f}},
        {"ZeroChannels", riff(fmt(3, 0) + chunk("data", kMono)), Outcome::Refused, {}, broken},
        {"ZeroLengthData", riff(fmt() + chunk("data", "")), Outcome::Samples, {}},
        {"DataPastEndGivesWhatIsThere", riff(fmt() + chunk("data", kMono, 4000)), Outcome::Samples, mono},
        {"DataPastEndWithPartialSample", riff(fmt() + chunk("data", kMono.substr(0, 6), 4000)), Outcome::Unpack},
        {"DataOfOddSize", riff(fmt() + chunk("data", kMono.substr(0, 5))), Outcome::Unpack},
        {"MaximalSkipAfterData", riff(fmt() + chunk("data", kMono) + "junk" + u32(0xffffffffu) + "xy"),
         Outcome::Samples, mono},
        {"MaximalDataSize", riff(fmt() + "data" + u32(0xffffffffu) + kMono), Outcome::Samples, mono},
        {"SecondDataWins", riff(fmt() + chunk("data", kMono) + chunk("data", floats({7.0f}))), Outcome::Samples, {7.0f}},
        {"WrongRiffSizeIgnored", riff(fmt() + chunk("data", kMono), 3), Outcome::Samples, mono},
        {"FmtWithoutData", riff(fmt()), Outcome::Refused, {}, broken},
        {"DataWithoutFmt", riff(chunk("data", kMono)), Outcome::Refused, {}, broken},
        {"HeaderOnly", riff(""), Outcome::Refused, {}, broken},
        {"FmtDeclaringLessThanItsFields", riff(chunk("fmt ", fmt().substr(8, 16), 8) + chunk("data", kMono)),
         Outcome::Refused, {}, broken},
        {"TruncatedChunkHeader", riff(fmt() + chunk("data", kMono) + "LIS"), Outcome::Unpack},
        {"TruncatedChunkSize", riff(fmt() + chunk("data", kMono) + "LIST" + u16(2)), Outcome::Unpack},
        {"EndsInsideFmtFields", riff(fmt().substr(0, 8 + 10)), Outcome::Unpack},
    };
}

class WavReaderCases : public ::testing::TestWithParam<WavCase> {
protected:
    QTemporaryDir dir;
    std::string write(const std::string& bytes) {
        const std::string path = dir.filePath("case.wav").toStdString();
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the path is returned.
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    }
};

TEST_P(WavReaderCases, ReadsOrRefusesWithItsMessage) {
    const WavCase& c = GetParam();
    const std::string path = write(c.bytes);
    switch (c.outcome) {
    case Outcome::Samples:
        // Exact comparison suits floats here, because the reader is to hand back the stored bits
        // without scaling.
        EXPECT_EQ(read_float32_wav(path), c.samples);
        break;
    case Outcome::Refused:
        // Caught by hand because the message is checked too; an exception of another type leaves
        // the block and fails the test.
        try {
            read_float32_wav(path);
            ADD_FAILURE() << "read instead of refused";
        } catch (const WavError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        break;
    case Outcome::Unpack:
        EXPECT_THROW(read_float32_wav(path), WavUnpackError);
        break;
    }
}

// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Files, WavReaderCases, ::testing::ValuesIn(wav_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every prefix of a valid file is refused or read, never over-read (the AddressSanitizer run
// reports any read past the buffer).
TEST(WavReader, EveryTruncationEndsCleanly) {
    QTemporaryDir dir;
    const std::string full = riff(chunk("LIST", "abc") + fmt(3, 1, 32, u16(0)) + chunk("data", kMono));
    const std::string path = dir.filePath("t.wav").toStdString();
    // The file has 70 bytes: 12 of RIFF header, 12 of padded LIST, 26 of fmt and 20 of data. The
    // loop thus runs from an empty file up to the complete one.
    for (std::size_t n = 0; n <= full.size(); ++n) {
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(full.data(), std::streamsize(n));
        try {
            const auto samples = read_float32_wav(path);
            // The data chunk holds 12 bytes, so no prefix can give more than three floats.
            EXPECT_LE(samples.size(), 3u) << n;
        } catch (const WavError&) {
        } catch (const WavUnpackError&) {
        }
    }
}

// A missing file and a folder are reported apart from the format errors, so callers must handle a
// third exception type.
TEST(WavReader, UnreadablePathsGiveTheFileSystemError) {
    QTemporaryDir dir;
    EXPECT_THROW(read_float32_wav(dir.filePath("missing.wav").toStdString()), std::filesystem::filesystem_error);
    EXPECT_THROW(read_float32_wav(dir.path().toStdString()), std::filesystem::filesystem_error);
}

}  // namespace
