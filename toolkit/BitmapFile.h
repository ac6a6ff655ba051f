// Checks that a file's bytes form a Windows bitmap whose every promise the
// file keeps (header sizes, palette, pixel data) before it is decoded, so
// that a damaged file is refused instead of drawn from garbage.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace toolkit {

// What is wrong with the bitmap, in a few words for the players, or nothing
// when the file is sound.
std::optional<QString> bitmapFault(const QByteArray &bytes);

} // namespace toolkit
