// The structure of a Windows bitmap, checked byte by byte before Qt decodes
// it. Qt's decoder accepts files whose pixel data is cut short and fills the
// gap with whatever memory it had, and it leaves the pixels that compressed
// data skips just as they were allocated. So every size the header promises
// is checked against the file here, every palette index against the palette,
// and compressed data must set every pixel of the picture exactly once.
#include "toolkit/BitmapFile.h"

#include <QBuffer>
#include <QImageIOHandler>
#include <QImageReader>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace toolkit {

namespace {

constexpr qsizetype kFileHeaderBytes = 14;
// Far beyond any picture of the game, and small enough that the decoded
// picture stays well inside what Qt agrees to allocate.
constexpr std::int64_t kMaxSide = 4096;

constexpr std::uint32_t kCoreHeader = 12;    // the oldest header, 16-bit sizes, 3-byte palette entries
constexpr std::uint32_t kInfoHeader = 40;
constexpr std::uint32_t kV4Header = 108;
constexpr std::uint32_t kV5Header = 124;
constexpr qsizetype kMaskBytes = 12;         // red, green and blue masks after a plain info header

constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;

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
    if (in.size() == 0)
        return QStringLiteral("the file is empty");
    if (in.size() < 2 || in.u8(0) != 'B' || in.u8(1) != 'M')
        return QStringLiteral("the file is not a Windows bitmap");
    if (in.size() < kFileHeaderBytes + 4)
        return QStringLiteral("the file is too short to hold a bitmap header");
    h.pixelOffset = in.u32(10);
    h.headerBytes = in.u32(kFileHeaderBytes);
    // Qt reads any other header size as the oldest kind, which would put
    // every field in the wrong place.
    if (h.headerBytes != kCoreHeader && h.headerBytes != kInfoHeader && h.headerBytes != kV4Header
        && h.headerBytes != kV5Header)
        return QStringLiteral("the bitmap header has an unknown size (%1 bytes)").arg(h.headerBytes);
    if (in.size() < kFileHeaderBytes + qsizetype(h.headerBytes))
        return QStringLiteral("the bitmap header is cut short");
    const qsizetype at = kFileHeaderBytes;
    if (h.headerBytes == kCoreHeader) {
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
    return std::nullopt;
}

std::optional<QString> checkShape(const Header &h)
{
    // The height's sign only says which way the rows run; INT_MIN has no
    // positive counterpart.
    if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN)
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

// Qt scales each colour from its mask to eight bits and gives up on (or
// blackens) anything but an unbroken run of at most eight bits, so that is
// all a mask may be; the three colours may not share a bit.
std::optional<QString> checkMasks(const Bytes &in, const Header &h)
{
    const qsizetype at = h.headerBytes == kInfoHeader ? h.paletteAt : kFileHeaderBytes + kInfoHeader;
    const std::uint32_t red = in.u32(at);
    const std::uint32_t green = in.u32(at + 4);
    const std::uint32_t blue = in.u32(at + 8);
    const std::uint32_t alpha = h.headerBytes == kInfoHeader ? 0 : in.u32(at + 12);
    const std::uint64_t pixelBits = h.bitsPerPixel == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    const auto usable = [&](std::uint32_t mask) {
        if (mask == 0 || mask > pixelBits)
            return false;
        const std::uint32_t run = mask >> std::countr_zero(mask);
        return (run & (run + 1)) == 0 && std::popcount(run) <= 8;
    };
    if (!usable(red) || !usable(green) || !usable(blue) || (alpha != 0 && !usable(alpha))
        || (red & green) || (red & blue) || (green & blue) || (alpha & (red | green | blue)))
        return QStringLiteral("the bitmap's colour masks are unusable");
    return std::nullopt;
}

std::optional<QString> checkPalette(const Bytes &in, const Header &h)
{
    // Above 8 bits a palette is only a hint for the display, but a count
    // beyond 256 is still nonsense.
    const std::int64_t maxEntries = h.bitsPerPixel <= 8 ? std::int64_t(1) << h.bitsPerPixel : 256;
    if (std::int64_t(h.coloursUsed) > maxEntries)
        return QStringLiteral("the bitmap's palette of %1 colours is too large").arg(h.coloursUsed);
    std::int64_t end = h.paletteAt;
    if (h.compression == kBitFields && h.headerBytes == kInfoHeader) {
        end += kMaskBytes;
        if (end > in.size())
            return QStringLiteral("the bitmap's colour masks are cut short");
    }
    end += paletteSize(h) * h.paletteEntryBytes;
    if (end > in.size())
        return QStringLiteral("the bitmap's palette is cut short");
    if (h.compression == kBitFields) {
        if (auto fault = checkMasks(in, h))
            return fault;
    }
    // Qt reads the pixels straight after the palette when the offset points
    // back into it, so such a file would decode differently elsewhere.
    if (h.pixelOffset < end)
        return QStringLiteral("the bitmap's pixel data overlaps its header");
    if (h.pixelOffset >= in.size())
        return QStringLiteral("the bitmap's pixel data begins past the end of the file");
    return std::nullopt;
}

QString pastPalette()
{
    return QStringLiteral("a pixel of the bitmap names a colour past its palette");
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
                return pastPalette();
        }
    }
    return std::nullopt;
}

// Walks run-length encoded pixel data. Every run must stay inside its row,
// name colours of the palette, and together the runs must set every pixel:
// Qt leaves any pixel they skip (by a jump, or a row or picture ended early)
// as uninitialised memory.
std::optional<QString> checkRunLength(const Bytes &in, const Header &h)
{
    const bool four = h.compression == kRle4;
    const std::int64_t colours = paletteSize(h);
    // A run of RLE4 alternates the two nibbles of its byte; a one-pixel run
    // uses only the high one.
    const auto inPalette = [&](std::uint32_t value, std::int64_t pixels) {
        if (!four)
            return value < colours;
        return (value >> 4) < colours && (pixels < 2 || (value & 15) < colours);
    };
    const QString cutShort = QStringLiteral("the bitmap's compressed pixel data is cut short");
    const QString pastEdge = QStringLiteral("the bitmap's compressed pixel data runs past the edge of the picture");
    const QString unset = QStringLiteral("the bitmap's compressed pixel data leaves pixels unset");
    std::int64_t x = 0;
    std::int64_t y = 0;  // counted from the bottom row; always below the height here
    qsizetype at = h.pixelOffset;
    while (true) {
        if (at + 2 > in.size())
            return cutShort;
        const std::uint32_t count = in.u8(at);
        const std::uint32_t value = in.u8(at + 1);
        at += 2;
        if (count > 0) {
            if (x + count > h.width)
                return pastEdge;
            if (!inPalette(value, count))
                return pastPalette();
            x += count;
        } else if (value == 0) {  // end of a row
            if (x != h.width)
                return unset;
            x = 0;
            ++y;
            // Qt stops once the last row is done, end marker or not.
            if (y == h.height)
                return std::nullopt;
        } else if (value == 1) {  // end of the picture
            if (y != h.height - 1 || x != h.width)
                return unset;
            return std::nullopt;
        } else if (value == 2) {  // a jump right and up, over pixels it never sets
            if (at + 2 > in.size())
                return cutShort;
            if (in.u8(at) != 0 || in.u8(at + 1) != 0)
                return unset;
            at += 2;
        } else {  // `value` pixels stored as they are, padded to a 16-bit boundary
            const qsizetype bytes = four ? (value + 1) / 2 : value;
            const qsizetype padded = (bytes + 1) / 2 * 2;
            if (x + value > h.width)
                return pastEdge;
            if (at + padded > in.size())
                return cutShort;
            for (qsizetype i = 0; i < bytes; ++i) {
                const std::int64_t pixels = four ? std::min<std::int64_t>(2, value - 2 * i) : 1;
                if (!inPalette(in.u8(at + i), pixels))
                    return pastPalette();
            }
            x += value;
            at += padded;
        }
    }
}

// Whether the decoder could have the image it decodes into, asked the way
// it asks: Qt's reader says the same "Unable to read image data" of a
// picture it found no memory for (or that passes its allocation limit) as
// of one it could not read. Only the size in memory matters, so the format
// is any of that depth. Bytes that bitmapFault accepted have a sound
// header; without one, the decoder's refusal stands.
bool roomToDecode(const QByteArray &bytes)
{
    const Bytes in(bytes);
    Header h;
    if (readHeader(in, h))
        return true;
    const QImage::Format format = h.bitsPerPixel >= 16 ? QImage::Format_RGB32
        : h.bitsPerPixel >= 4                          ? QImage::Format_Indexed8
                                                       : QImage::Format_Mono;
    QImage probe;
    return QImageIOHandler::allocateImage(QSize(int(h.width), int(std::abs(h.height))), format, &probe);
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

QImage decodeBitmap(const QByteArray &bytes, QString *error)
{
    const auto refused = [error](const QString &why) {
        if (error)
            *error = why;
        return QImage();
    };
    // Qt's decoder and its containers throw std::bad_alloc when a small
    // allocation fails, and return a null image when the picture's own
    // does; either way the players hear that memory ran out.
    try {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        // A picture file is a Windows bitmap whatever its bytes look like: no
        // other decoder gets to guess at it.
        QImageReader reader(&buffer, "bmp");
        reader.setAutoDetectImageFormat(false);
        QImage image = reader.read();
        if (image.isNull()) {
            if (!roomToDecode(bytes))
                return refused(notEnoughMemory());
            return refused(QStringLiteral("the bitmap cannot be decoded (%1)").arg(reader.errorString()));
        }
        // The game's pictures are opaque. Qt takes an alpha mask from the newer
        // headers even where the file says plain colours, and a transparent
        // pixel would let whatever lay beneath the box show through. The
        // conversion happens in place, so a huge picture is not held twice.
        if (image.hasAlphaChannel()) {
            image = std::move(image).convertToFormat(QImage::Format_RGB32);
            if (image.isNull())
                return refused(notEnoughMemory());
        }
        return image;
    } catch (const std::bad_alloc &) {
        return refused(notEnoughMemory());
    }
}

QString notEnoughMemory()
{
    return QStringLiteral("not enough memory to load it");
}

} // namespace toolkit
