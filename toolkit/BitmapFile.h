// Checks that a file's bytes form a Windows bitmap whose every promise the
// file keeps (header sizes, palette, pixel data) before it is decoded, so
// that a damaged file is refused instead of drawn from garbage; and decodes
// the bytes as a Windows bitmap, never guessing another format.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace toolkit {

// What is wrong with the bitmap, in a few words for the players, or nothing
// when the file is sound.
std::optional<QString> bitmapFault(const QByteArray &bytes);

// Decodes bytes that bitmapFault accepted. A null image means the picture
// could not be had after all; `error` then says why, in the same few words
// as bitmapFault: there was not enough memory for it, or the decoder
// refused the bytes.
QImage decodeBitmap(const QByteArray &bytes, QString *error);

// The fault of a picture that does not fit in the memory the game can have.
QString notEnoughMemory();

} // namespace toolkit
