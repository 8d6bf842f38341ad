/*
 * Checks that window_icon gives the same icon as Qt's own reader, whichever decoder handles the
 * file. Pictures are generated, saved to a temporary folder, then read through read_plain_png and
 * through Qt, and the pixels compared. A null image from read_plain_png marks a file left to Qt.
 * Further tests cover the program's own icon and files that are missing, cut short or over the
 * allocation limit.
 */
#include <gtest/gtest.h>

#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <functional>

#include "appcode/utils/window_icon.h"
#include "support/test_support.h"

namespace {

using rvx::read_plain_png;
using rvx::window_icon;

// A picture with every channel varying, transparency included.
QImage gradient(QImage::Format format) {
    // At 37 pixels wide, a row fills no whole number of 32-bit words at one or three bytes per
    // pixel, so mistakes in row padding would show.
    QImage image(37, 23, QImage::Format_ARGB32);
    // Red reaches 252, green 242 and alpha 232, so they fit a byte unaided; x * y reaches 792 and
    // needs the remainder.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgba(x * 7, y * 11, (x * y) % 256, (x + y) * 4));
    return image.convertToFormat(format);
}

QImage palette_with_transparency() {
    QImage image(16, 8, QImage::Format_Indexed8);
    // The table is set before the pixels because setPixel takes an index into it here. Its entries
    // are opaque, partly transparent and fully transparent, and (x + y) % 3 uses all three.
    image.setColorTable({qRgba(255, 0, 0, 255), qRgba(0, 128, 255, 120), qRgba(0, 0, 0, 0)});
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, (x + y) % 3);
    return image;
}

QImage with_colour_profile() {
    QImage image = gradient(QImage::Format_ARGB32);
    // This tags the image without changing its pixels, so the saved PNG differs from the plain
    // gradient by its colour information.
    image.setColorSpace(QColorSpace::SRgbLinear);
    return image;
}

// Decoders may return different storage formats; converting both sides to one makes the comparison
// about pixels.
QImage rgba(const QImage& image) { return image.convertToFormat(QImage::Format_RGBA8888); }
QImage icon_pixels(const QIcon& icon, QSize size) {
    return icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

struct IconCase {
    const char* name;
    // A function, so the picture is made when the test runs and not when the cases are registered.
    std::function<QImage()> picture;
    const char* format;  // what the file is written as
    bool plain;          // decoded by libpng; otherwise left to Qt's reader
};

class WindowIconFiles : public ::testing::TestWithParam<IconCase> {
protected:
    QTemporaryDir dir;
};

// Whoever decodes it, the window shows the same icon Qt's reader makes of the file; the PNGs libpng
// takes give exactly Qt's pixels.
TEST_P(WindowIconFiles, GiveTheIconQtMakesOfTheFile) {
    const IconCase& c = GetParam();
    const QString path = dir.filePath(QStringLiteral("icon.") + QString::fromLatin1(c.format).toLower());
    const QImage picture = c.picture();
    ASSERT_TRUE(picture.save(path, c.format));

    const QImage plain = read_plain_png(path);
    // Checked in both directions: a plain file must be decoded, and one marked otherwise must come
    // back null.
    EXPECT_EQ(!plain.isNull(), c.plain);
    if (c.plain) {
        EXPECT_EQ(rgba(plain), rgba(QImage(path)));
    }

    const QIcon icon = window_icon(path);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon_pixels(icon, picture.size()), icon_pixels(QIcon(path), picture.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, WindowIconFiles,
    ::testing::Values(IconCase{"rgba", [] { return gradient(QImage::Format_ARGB32); }, "PNG", true},
                      IconCase{"rgb", [] { return gradient(QImage::Format_RGB32); }, "PNG", true},
                      IconCase{"grey", [] { return gradient(QImage::Format_Grayscale8); }, "PNG", true},
                      IconCase{"palette", palette_with_transparency, "PNG", true},
                      IconCase{"mono", [] { return gradient(QImage::Format_Mono); }, "PNG", true},
                      IconCase{"sixteen_bit", [] { return gradient(QImage::Format_RGBA64); }, "PNG", false},
                      IconCase{"colour_profile", with_colour_profile, "PNG", false},
                      IconCase{"bmp", [] { return gradient(QImage::Format_RGB32); }, "BMP", false}),
    [](const ::testing::TestParamInfo<IconCase>& info) { return std::string(info.param.name); });

// Replacing the icon with a PNG of sixteen-bit channels or with a colour profile would fail here,
// since read_plain_png leaves those to Qt.
TEST(WindowIcon, TheProgramsIconIsDecodedByLibpng) {
    const QString path = rvx::test::build_dir() + "/res/img/icon.png";
    const QImage plain = read_plain_png(path);
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(rgba(plain), rgba(QImage(path)));
}

// A file that is missing, cut short or too large for Qt's allocation limit gives what Qt gives.
TEST(WindowIcon, FilesLibpngRefusesAreLeftToQt) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.png");
    EXPECT_TRUE(read_plain_png(missing).isNull());
    // Compares with Qt's answer instead of demanding a null icon, so the test holds whatever Qt
    // returns.
    EXPECT_EQ(window_icon(missing).isNull(), QIcon(missing).isNull());

    const QString whole = dir.filePath("whole.png");
    ASSERT_TRUE(gradient(QImage::Format_ARGB32).save(whole, "PNG"));
    QFile source(whole);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    const QString cut = dir.filePath("cut.png");
    QFile cut_file(cut);
    ASSERT_TRUE(cut_file.open(QIODevice::WriteOnly));
    cut_file.write(bytes.left(bytes.size() / 2));
    // Closing flushes the half file to disk before it is read.
    cut_file.close();
    EXPECT_TRUE(read_plain_png(cut).isNull());
    EXPECT_EQ(window_icon(cut).isNull(), QIcon(cut).isNull());

    const QString large = dir.filePath("large.png");
    ASSERT_TRUE(QImage(1024, 1024, QImage::Format_ARGB32).save(large, "PNG"));
    // The limit is shared by the whole process. The member initialiser saves the old value before
    // the constructor's body changes it, and the destructor restores it for later tests, even when
    // an assertion returns early.
    struct AllocationLimit {
        int previous = QImageReader::allocationLimit();
        explicit AllocationLimit(int mb) { QImageReader::setAllocationLimit(mb); }
        ~AllocationLimit() { QImageReader::setAllocationLimit(previous); }
    } limit(1);  // 1 MiB: less than the 4 MiB of the pixels
    EXPECT_TRUE(read_plain_png(large).isNull());
    EXPECT_EQ(window_icon(large).isNull(), QIcon(large).isNull());
}

}  // namespace
