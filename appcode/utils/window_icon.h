#pragma once
#include <QIcon>
#include <QImage>
#include <QString>

namespace rvx {

// The windows' icon from its file. A PNG is decoded by libpng itself: Qt's image reader would first
// load every installed image-format plugin (GIF, ICO, JPEG, SVG, and the libraries behind them) and
// ask each whether it reads PNG, which costs the start several milliseconds for a format Qt reads
// without any plugin. Any other file goes to QIcon as before (a missing one gives a null icon).
QIcon window_icon(const QString& path);

// The pixels of an 8-bit PNG without colour-space chunks, as RGBA8888; a null image for a file that
// is no such PNG (other formats, 16-bit samples, gAMA, cHRM or iCCP, whose pixels Qt keeps as
// stored where libpng would convert them) or is larger than QImageReader::allocationLimit().
QImage read_plain_png(const QString& path);

}  // namespace rvx
