// Writing pictures as Windows bitmaps of a chosen depth. Qt picks the depth
// of a written bitmap from the image format, so the image is brought to the
// right format first, and the written header is read back to make sure.
#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace art {

// The image with a palette of at most 256 colours chosen for it, so that
// smooth shading survives the drop to 8 bits.
QImage toIndexed8(const QImage &image);

// Saves `image` as a bitmap of 8 or 24 bits per pixel; returns what went
// wrong, or nothing when the file was written and its header checks out.
std::optional<QString> writeBitmap(const QImage &image, const QString &path, int bitsPerPixel);

} // namespace art
