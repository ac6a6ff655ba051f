// Windows bitmaps written field by field, for tests that need picture
// files of any shape, sound or bent.
#pragma once

#include <QByteArray>
#include <QRgb>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace bitmaps {

inline void put16(QByteArray &out, std::uint32_t value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

inline void put32(QByteArray &out, std::uint32_t value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

struct Bitmap {
    std::uint32_t headerBytes = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;  // negative: rows stored top-down
    std::uint16_t planes = 1;
    std::uint16_t bits = 24;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    std::vector<QRgb> palette;
    // Colour masks of 16- and 32-bit bit fields: after a 40-byte header,
    // inside a larger one.
    std::vector<std::uint32_t> masks;
    QByteArray pixels;                         // as stored in the file
    std::optional<std::uint32_t> pixelOffset;  // by default straight after the palette

    QByteArray bytes() const
    {
        const bool core = headerBytes == 12;
        const bool masksInside = headerBytes >= 108;
        const std::uint32_t entry = core ? 3 : 4;
        const std::uint32_t start = 14 + headerBytes + (masksInside ? 0 : std::uint32_t(masks.size()) * 4)
            + std::uint32_t(palette.size()) * entry;
        QByteArray out;
        out.append("BM");
        put32(out, start + std::uint32_t(pixels.size()));
        put32(out, 0);
        put32(out, pixelOffset.value_or(start));
        put32(out, headerBytes);
        if (core) {
            put16(out, std::uint32_t(width));
            put16(out, std::uint32_t(height));
            put16(out, planes);
            put16(out, bits);
        } else {
            put32(out, std::uint32_t(width));
            put32(out, std::uint32_t(height));
            put16(out, planes);
            put16(out, bits);
            put32(out, compression);
            put32(out, std::uint32_t(pixels.size()));
            put32(out, 2835);
            put32(out, 2835);
            put32(out, coloursUsed);
            put32(out, 0);
            if (masksInside)
                for (const std::uint32_t mask : masks)
                    put32(out, mask);
            while (out.size() < qsizetype(14 + headerBytes))
                out.append('\0');
        }
        if (!masksInside)
            for (const std::uint32_t mask : masks)
                put32(out, mask);
        for (const QRgb colour : palette) {
            out.append(char(qBlue(colour)));
            out.append(char(qGreen(colour)));
            out.append(char(qRed(colour)));
            if (!core)
                out.append('\0');
        }
        out.append(pixels);
        return out;
    }
};

// 4096 x 4096 black, the largest picture the loader takes: 48 MiB of file
// at 24 bits, which decodes to 64 MiB.
inline QByteArray hugeBlack24()
{
    Bitmap b;
    b.width = b.height = 4096;
    b.pixels = QByteArray(4096 * 3 * 4096, '\0');
    return b.bytes();
}

// The same black run-length encoded: 148 KB of file, which decodes to
// 16 MiB at 8 bits.
inline QByteArray hugeBlackRle8()
{
    Bitmap b;
    b.width = b.height = 4096;
    b.bits = 8;
    b.compression = 1;
    b.coloursUsed = 1;
    b.palette = {qRgb(0, 0, 0)};
    QByteArray row;
    for (int left = b.width; left > 0; left -= 255) {
        row.append(char(std::min(left, 255)));
        row.append('\0');
    }
    row.append(QByteArray(2, '\0'));  // end of the row
    b.pixels = row.repeated(b.height) + QByteArray("\0\1", 2);  // end of the picture
    return b.bytes();
}

} // namespace bitmaps
