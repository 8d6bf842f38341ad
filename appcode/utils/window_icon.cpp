#include "appcode/utils/window_icon.h"

#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <png.h>

#include <cstring>

namespace rvx {
namespace {

// True when a chunk before the image data describes a colour space (gAMA, cHRM, iCCP): libpng's
// simplified reader would convert such pixels to sRGB, Qt keeps them as stored. Also true for data
// that is not a well-formed chunk sequence, which is left to Qt as well.
bool has_colour_space_chunk(const QByteArray& data) {
    constexpr qsizetype kSignature = 8;
    qsizetype at = kSignature;
    while (at + 8 <= data.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(data.constData() + at);
        const quint32 length = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
        const char* type = data.constData() + at + 4;
        if (std::memcmp(type, "IDAT", 4) == 0) return false;
        if (std::memcmp(type, "gAMA", 4) == 0 || std::memcmp(type, "cHRM", 4) == 0 || std::memcmp(type, "iCCP", 4) == 0)
            return true;
        if (length > quint32(data.size())) return true;
        at += 12 + qsizetype(length);
    }
    return true;
}

}  // namespace

QImage read_plain_png(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = file.readAll();
    if (data.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(data.constData()), 0, 8) != 0) return {};
    if (has_colour_space_chunk(data)) return {};

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.constData(), static_cast<size_t>(data.size()))) {
        png_image_free(&image);
        return {};
    }
    // 16-bit samples count as linear light to the simplified reader, which would change them.
    const bool sixteen_bit = (image.format & PNG_FORMAT_FLAG_LINEAR) != 0;
    const qint64 bytes = qint64(image.width) * qint64(image.height) * 4;
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (sixteen_bit || image.width == 0 || image.height == 0 || (limit > 0 && bytes > limit)) {
        png_image_free(&image);
        return {};
    }
    image.format = PNG_FORMAT_RGBA;
    QImage pixels(int(image.width), int(image.height), QImage::Format_RGBA8888);
    if (pixels.isNull() ||
        !png_image_finish_read(&image, nullptr, pixels.bits(), static_cast<png_int_32>(pixels.bytesPerLine()), nullptr)) {
        png_image_free(&image);
        return {};
    }
    return pixels;
}

QIcon window_icon(const QString& path) {
    const QImage pixels = read_plain_png(path);
    if (pixels.isNull()) return QIcon(path);
    return QIcon(QPixmap::fromImage(pixels));
}

}  // namespace rvx
