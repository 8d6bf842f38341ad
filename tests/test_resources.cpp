/*
 * Checks the resource files in the build folder by loading them as the program's libraries do: the
 * icon font through QRawFont, the click sounds through read_float32_wav and the images through
 * QImage. The sound test also reads the raw WAV header with header_of, then uses peak and
 * crossings to compare the three strengths within each set. Sound paths are relative, so the tests
 * must run with the build folder as working directory.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainterPath>
#include <QRawFont>
#include <QtEndian>
#include <cmath>

#include "appcode/const.h"
#include "appcode/utils/file_tools.h"
#include "support/test_support.h"

using namespace rvx;

// Every code point the screens draw in the icon font.
TEST(IconFont, HasEveryGlyphTheScreensUse) {
    const QString path = test::build_dir() + "/res/rezizur.otf";
    QRawFont font(path, 24);
    ASSERT_TRUE(font.isValid()) << path.toStdString();
    const char32_t glyphs[] = {
        0xF04B, 0xF04C, 0xF023, 0xF005, 0xF0A6, 0xF093, 0xF040, 0xF049, 0xF050, 0xF008, 0xF085, 0xF053,
        0xF054, 0xF055, 0xF1F8, 0xF07D, 0xF0CB, 0xF06E, 0xF111, 0x0100, 0xF007, 0xF1DE, 0xF001, 0x03A9,
        0xF09B, 0xF1AB, 0xF287, 0x00FE, 0xF295, 0xF059, 0xF293, 0x00FF,
        0xF17C, 0xF17B, 0xF179, 0xF17A, 0x0F01,  // device glyphs
    };
    for (char32_t cp : glyphs) {
        EXPECT_TRUE(font.supportsCharacter(cp)) << std::hex << unsigned(cp);
        // Our own glyphs must draw something, not an empty outline.
        const QList<quint32> ids = font.glyphIndexesForString(QString::fromUcs4(&cp, 1));
        // Stops the test before ids[0] is read if the code point did not map to exactly one glyph.
        ASSERT_EQ(ids.size(), 1);
        EXPECT_FALSE(font.pathForGlyph(ids[0]).isEmpty()) << std::hex << unsigned(cp);
    }
}

// Font Awesome holds a code-hosting logo at the sounds tile's code point; ours holds the speaker.
TEST(IconFont, SoundsTileShowsTheSpeaker) {
    QRawFont font(test::build_dir() + "/res/rezizur.otf", 24);
    ASSERT_TRUE(font.isValid());
    // Returns an empty path when there is no single glyph. Two missing glyphs would therefore
    // compare equal, which is why the result is first checked for being non-empty.
    const auto outline = [&font](char32_t cp) {
        const QList<quint32> ids = font.glyphIndexesForString(QString::fromUcs4(&cp, 1));
        return ids.size() == 1 ? font.pathForGlyph(ids[0]) : QPainterPath();
    };
    const QPainterPath sounds = outline(0xF09B);
    EXPECT_FALSE(sounds.isEmpty());
    EXPECT_EQ(sounds, outline(0xF028));  // volume up
}

namespace {
struct Header {
    quint16 format, channels, bits;
    quint32 rate;
};
// Returns all zeros for a file that cannot be opened, is too short or has another chunk before
// "fmt ", so the caller's comparisons fail instead of using stray bytes.
Header header_of(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // 36 bytes reach just past the last field needed, the bits per sample at offsets 34 and 35.
    const QByteArray b = f.read(36);
    if (b.size() < 36 || !b.startsWith("RIFF") || b.mid(12, 4) != "fmt ") return {};
    const auto* d = reinterpret_cast<const uchar*>(b.constData());
    return {qFromLittleEndian<quint16>(d + 20), qFromLittleEndian<quint16>(d + 22), qFromLittleEndian<quint16>(d + 34),
            qFromLittleEndian<quint32>(d + 24)};
}
// Takes the absolute value, so a negative swing counts as much as a positive one; no samples give
// 0.
float peak(const std::vector<float>& s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}
// Sign changes: higher for a higher-pitched click of the same timbre.
int crossings(const std::vector<float>& s) {
    // Zero counts as positive: 0.5, -0.2, -0.1, 0.3 has two changes, and 0.5, 0, 0.3 has none.
    int n = 0;
    for (std::size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return n;
}
}  // namespace

TEST(ClickSounds, NineFloatMonoFilesStrengthAudibleByPitchAndLevel) {
    std::map<std::string, std::vector<float>> normals;
    for (const std::string& set : ChoicesSampleNameEnum::values()) {
        std::vector<std::vector<float>> by_strength;
        for (int strength : {1, 2, 3}) {
            const std::string path = sound_path(strength, set);  // relative to the build folder
            const Header h = header_of(QString::fromStdString(path));
            // In a WAV header, format 3 means IEEE floating-point samples.
            EXPECT_EQ(h.format, 3) << path;
            EXPECT_EQ(h.channels, 1) << path;
            EXPECT_EQ(h.bits, 32) << path;
            EXPECT_EQ(h.rate, 48000u) << path;
            const std::vector<float> samples = read_float32_wav(path);
            EXPECT_GT(samples.size(), 0u) << path;
            // At 48000 samples a second, 2048 samples last about 43 ms.
            EXPECT_LE(samples.size(), 2048u) << path;
            for (float v : samples) ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 1.0f) << path;
            by_strength.push_back(samples);
        }
        // Index 0 holds strength 1, so both the level and the pitch must rise strictly from each
        // strength to the next.
        EXPECT_LT(peak(by_strength[0]), peak(by_strength[1])) << set;
        EXPECT_LT(peak(by_strength[1]), peak(by_strength[2])) << set;
        EXPECT_LT(crossings(by_strength[0]), crossings(by_strength[1])) << set;
        EXPECT_LT(crossings(by_strength[1]), crossings(by_strength[2])) << set;
        normals[set] = by_strength[0];
    }
    // A set missing from the map would be inserted empty by operator[], and two such sets would be
    // equal and fail here.
    EXPECT_NE(normals["default"], normals["cowbell"]);
    EXPECT_NE(normals["default"], normals["wood"]);
    EXPECT_NE(normals["cowbell"], normals["wood"]);
}

TEST(Images, IconAndLoaderLoad) {
    const QImage icon(test::build_dir() + "/res/img/icon.png");
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.width(), icon.height());
    EXPECT_FALSE(QImage(test::build_dir() + "/res/img/loader4.png").isNull());
}
