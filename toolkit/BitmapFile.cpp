// The structure of a Windows bitmap, checked byte by byte before Qt decodes
// it. Qt's decoder accepts files whose pixel data is cut short and fills the
// gap with whatever it has, so every size the header promises is checked
// against the file here, and every palette index against the palette.
#include "toolkit/BitmapFile.h"

#include <climits>
#include <cstdint>

namespace toolkit {

namespace {

constexpr qsizetype kFileHeaderBytes = 14;
constexpr std::int64_t kMaxSide = 8192;  // far beyond any picture of the game

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

class Bytes {
public:
    explicit Bytes(const QByteArray &bytes)
        : m_bytes(bytes)
    {
    }
    qsizetype size() const { return m_bytes.size(); }
    std::uint8_t u8(qsizetype at) const { return static_cast<std::uint8_t>(m_bytes[at]); }
    std::uint16_t u16(qsizetype at) const { return static_cast<std::uint16_t>(u8(at) | u8(at + 1) << 8); }
    std::uint32_t u32(qsizetype at) const { return u16(at) | static_cast<std::uint32_t>(u16(at + 2)) << 16; }
    std::int32_t i32(qsizetype at) const { return static_cast<std::int32_t>(u32(at)); }

private:
    const QByteArray &m_bytes;
};

struct Header {
    std::uint32_t pixelOffset = 0;
    std::uint32_t headerBytes = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // negative for a top-down bitmap
    std::uint32_t planes = 0;
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t coloursUsed = 0;
    qsizetype paletteAt = 0;
    std::uint32_t paletteEntryBytes = 4;
};

std::optional<QString> readHeader(const Bytes &in, Header &h)
{
    if (in.size() < kFileHeaderBytes + 4)
        return QStringLiteral("the file is too short to hold a bitmap header");
    if (in.u8(0) != 'B' || in.u8(1) != 'M')
        return QStringLiteral("the file is not a Windows bitmap");
    h.pixelOffset = in.u32(10);
    h.headerBytes = in.u32(kFileHeaderBytes);
    const bool core = h.headerBytes == 12;
    if (!core && h.headerBytes != 40 && h.headerBytes != 52 && h.headerBytes != 56 && h.headerBytes != 108
        && h.headerBytes != 124)
        return QStringLiteral("the bitmap header has an unknown size (%1 bytes)").arg(h.headerBytes);
    if (in.size() < kFileHeaderBytes + qsizetype(h.headerBytes))
        return QStringLiteral("the bitmap header is cut short");
    const qsizetype at = kFileHeaderBytes;
    if (core) {
        h.width = in.u16(at + 4);
        h.height = in.u16(at + 6);
        h.planes = in.u16(at + 8);
        h.bitsPerPixel = in.u16(at + 10);
        h.paletteEntryBytes = 3;
    } else {
        h.width = in.i32(at + 4);
        h.height = in.i32(at + 8);
        h.planes = in.u16(at + 12);
        h.bitsPerPixel = in.u16(at + 14);
        h.compression = in.u32(at + 16);
        h.coloursUsed = in.u32(at + 32);
    }
    h.paletteAt = at + h.headerBytes;
    // A plain info header keeps its three colour masks after itself.
    if (h.compression == kBitFields && h.headerBytes == 40)
        h.paletteAt += 12;
    return std::nullopt;
}

std::optional<QString> checkShape(const Header &h)
{
    if (h.width <= 0 || h.height == 0 || h.height == INT_MIN)
        return QStringLiteral("the bitmap has no usable width or height (%1 x %2)").arg(h.width).arg(h.height);
    if (h.width > kMaxSide || h.height > kMaxSide || h.height < -kMaxSide)
        return QStringLiteral("the bitmap is too large (%1 x %2)").arg(h.width).arg(h.height);
    if (h.planes != 1)
        return QStringLiteral("the bitmap has %1 colour planes instead of 1").arg(h.planes);
    switch (h.bitsPerPixel) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return QStringLiteral("the bitmap has an unsupported depth of %1 bits per pixel").arg(h.bitsPerPixel);
    }
    const bool fits = (h.compression == kRgb)
        || (h.compression == kRle8 && h.bitsPerPixel == 8)
        || (h.compression == kRle4 && h.bitsPerPixel == 4)
        || (h.compression == kBitFields && (h.bitsPerPixel == 16 || h.bitsPerPixel == 32));
    if (!fits)
        return QStringLiteral("the bitmap uses an unknown compression (%1 at %2 bits per pixel)")
            .arg(h.compression).arg(h.bitsPerPixel);
    if ((h.compression == kRle8 || h.compression == kRle4) && h.height < 0)
        return QStringLiteral("a compressed bitmap cannot be stored top-down");
    return std::nullopt;
}

// The number of palette entries that pixel indices may use; 0 above 8 bits.
std::int64_t paletteSize(const Header &h)
{
    if (h.bitsPerPixel > 8)
        return 0;
    return h.coloursUsed ? std::int64_t(h.coloursUsed) : std::int64_t(1) << h.bitsPerPixel;
}

std::optional<QString> checkPalette(const Bytes &in, const Header &h)
{
    const std::int64_t maxEntries = h.bitsPerPixel <= 8 ? std::int64_t(1) << h.bitsPerPixel : 256;
    if (std::int64_t(h.coloursUsed) > maxEntries)
        return QStringLiteral("the bitmap's palette of %1 colours is too large").arg(h.coloursUsed);
    const std::int64_t end = h.paletteAt + paletteSize(h) * h.paletteEntryBytes;
    if (end > in.size())
        return QStringLiteral("the bitmap's palette is cut short");
    if (h.pixelOffset < end)
        return QStringLiteral("the bitmap's pixel data overlaps its header");
    if (h.pixelOffset >= in.size())
        return QStringLiteral("the bitmap's pixel data begins past the end of the file");
    return std::nullopt;
}

// Reads the palette index of pixel x of an uncompressed row.
std::uint32_t indexAt(const Bytes &in, qsizetype row, std::int64_t x, std::uint32_t bits)
{
    const std::uint8_t byte = in.u8(row + qsizetype(x * bits / 8));
    const std::uint32_t shift = 8 - bits - std::uint32_t(x * bits % 8);
    return (byte >> shift) & ((1u << bits) - 1);
}

std::optional<QString> checkUncompressed(const Bytes &in, const Header &h)
{
    const std::int64_t rows = h.height < 0 ? -h.height : h.height;
    const std::int64_t stride = (h.width * h.bitsPerPixel + 31) / 32 * 4;
    if (h.pixelOffset + stride * rows > in.size())
        return QStringLiteral("the bitmap's pixel data is cut short");
    const std::int64_t colours = paletteSize(h);
    if (h.bitsPerPixel > 8 || colours == std::int64_t(1) << h.bitsPerPixel)
        return std::nullopt;
    for (std::int64_t y = 0; y < rows; ++y) {
        const qsizetype row = qsizetype(h.pixelOffset + y * stride);
        for (std::int64_t x = 0; x < h.width; ++x) {
            if (indexAt(in, row, x, h.bitsPerPixel) >= colours)
                return QStringLiteral("a pixel of the bitmap names a colour past its palette");
        }
    }
    return std::nullopt;
}

// Walks run-length encoded pixel data, keeping every run inside the picture
// and every index inside the palette.
std::optional<QString> checkRunLength(const Bytes &in, const Header &h)
{
    const bool four = h.compression == kRle4;
    const std::int64_t colours = paletteSize(h);
    const auto badIndex = [&](std::uint32_t value) {
        return four ? (value >> 4) >= colours || (value & 15) >= colours : value >= colours;
    };
    const QString broken = QStringLiteral("the bitmap's compressed pixel data is corrupt");
    std::int64_t x = 0;
    std::int64_t y = 0;
    qsizetype at = h.pixelOffset;
    while (true) {
        if (at + 2 > in.size())
            return QStringLiteral("the bitmap's compressed pixel data is cut short");
        const std::uint32_t count = in.u8(at);
        const std::uint32_t value = in.u8(at + 1);
        at += 2;
        if (count > 0) {
            if (y >= h.height || x + count > h.width || badIndex(value))
                return broken;
            x += count;
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return std::nullopt;
        } else if (value == 2) {
            if (at + 2 > in.size())
                return QStringLiteral("the bitmap's compressed pixel data is cut short");
            x += in.u8(at);
            y += in.u8(at + 1);
            at += 2;
            if (x > h.width || y > h.height)
                return broken;
        } else {
            const qsizetype bytes = four ? (value + 1) / 2 : value;
            const qsizetype padded = (bytes + 1) / 2 * 2;
            if (y >= h.height || x + value > h.width)
                return broken;
            if (at + padded > in.size())
                return QStringLiteral("the bitmap's compressed pixel data is cut short");
            for (qsizetype i = 0; i < bytes; ++i) {
                const std::uint32_t pixels = in.u8(at + i);
                const bool lastHalf = four && (value % 2 == 1) && i == bytes - 1;
                if (lastHalf ? (pixels >> 4) >= colours : badIndex(pixels))
                    return QStringLiteral("a pixel of the bitmap names a colour past its palette");
            }
            x += value;
            at += padded;
        }
    }
}

} // namespace

std::optional<QString> bitmapFault(const QByteArray &bytes)
{
    const Bytes in(bytes);
    Header h;
    if (auto fault = readHeader(in, h))
        return fault;
    if (auto fault = checkShape(h))
        return fault;
    if (auto fault = checkPalette(in, h))
        return fault;
    if (h.compression == kRle8 || h.compression == kRle4)
        return checkRunLength(in, h);
    return checkUncompressed(in, h);
}

} // namespace toolkit
