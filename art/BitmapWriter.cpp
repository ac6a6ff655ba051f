// Bitmap output for makeart. Qt's own drop to 8 bits uses a fixed colour
// cube, which turns a shaded ball into a few flat rings; a median cut over
// the picture's own colours keeps the shading smooth, since each picture
// holds only a hue or two.
#include "art/BitmapWriter.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <vector>

namespace art {

namespace {

constexpr int kPaletteSize = 256;
constexpr qint64 kHeaderBytes = 30;  // up to and including biBitCount
constexpr qint64 kBitCountAt = 28;

struct Swatch {
    QRgb colour;
    qsizetype count;
};

// A run [begin, end) of the swatch list, standing for one palette entry.
struct Box {
    qsizetype begin;
    qsizetype end;
};

int channel(QRgb colour, int axis)
{
    return axis == 0 ? qRed(colour) : axis == 1 ? qGreen(colour) : qBlue(colour);
}

int spread(const std::vector<Swatch> &swatches, Box box, int axis)
{
    const auto [low, high] = std::minmax_element(swatches.begin() + box.begin, swatches.begin() + box.end,
        [axis](const Swatch &a, const Swatch &b) { return channel(a.colour, axis) < channel(b.colour, axis); });
    return channel(high->colour, axis) - channel(low->colour, axis);
}

int widestAxis(const std::vector<Swatch> &swatches, Box box)
{
    int best = 0;
    for (int axis = 1; axis < 3; ++axis) {
        if (spread(swatches, box, axis) > spread(swatches, box, best))
            best = axis;
    }
    return best;
}

// Sorts the box along its widest channel and cuts it where half of its
// pixels lie on either side, keeping at least one colour in each half.
std::pair<Box, Box> split(std::vector<Swatch> &swatches, Box box)
{
    const int axis = widestAxis(swatches, box);
    std::sort(swatches.begin() + box.begin, swatches.begin() + box.end,
        [axis](const Swatch &a, const Swatch &b) { return channel(a.colour, axis) < channel(b.colour, axis); });
    qsizetype total = 0;
    for (qsizetype i = box.begin; i < box.end; ++i)
        total += swatches[i].count;
    qsizetype cut = box.begin;
    for (qsizetype seen = 0; cut < box.end && 2 * seen < total; ++cut)
        seen += swatches[cut].count;
    cut = std::clamp(cut, box.begin + 1, box.end - 1);
    return {{box.begin, cut}, {cut, box.end}};
}

QRgb average(const std::vector<Swatch> &swatches, Box box)
{
    qint64 sum[3] = {};
    qint64 total = 0;
    for (qsizetype i = box.begin; i < box.end; ++i) {
        for (int axis = 0; axis < 3; ++axis)
            sum[axis] += qint64(channel(swatches[i].colour, axis)) * swatches[i].count;
        total += swatches[i].count;
    }
    const auto mean = [&](int axis) { return int((sum[axis] + total / 2) / total); };
    return qRgb(mean(0), mean(1), mean(2));
}

std::vector<Swatch> colourCounts(const QImage &image)
{
    QHash<QRgb, qsizetype> counts;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ++counts[row[x] | 0xff000000u];
    }
    std::vector<Swatch> swatches;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        swatches.push_back({it.key(), it.value()});
    return swatches;
}

// Black is the background of every picture and must stay exactly black, so
// it keeps an entry of its own and the cut shares out the rest.
QList<QRgb> paletteFor(const QImage &rgb)
{
    const QRgb black = qRgb(0, 0, 0);
    std::vector<Swatch> swatches = colourCounts(rgb);
    std::erase_if(swatches, [black](const Swatch &s) { return s.colour == black; });
    std::vector<Box> boxes;
    if (!swatches.empty())
        boxes.push_back({0, qsizetype(swatches.size())});
    while (qsizetype(boxes.size()) < kPaletteSize - 1) {
        const auto widest = std::max_element(boxes.begin(), boxes.end(), [&](const Box &a, const Box &b) {
            return spread(swatches, a, widestAxis(swatches, a)) < spread(swatches, b, widestAxis(swatches, b));
        });
        if (widest == boxes.end() || widest->end - widest->begin < 2)
            break;
        const auto [first, second] = split(swatches, *widest);
        *widest = first;
        boxes.push_back(second);
    }
    QList<QRgb> palette{black};
    for (const Box &box : boxes)
        palette.push_back(average(swatches, box));
    return palette;
}

std::optional<int> writtenBitCount(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray header = file.read(kHeaderBytes);
    if (header.size() < kHeaderBytes || !header.startsWith("BM"))
        return std::nullopt;
    return uchar(header[kBitCountAt]) | uchar(header[kBitCountAt + 1]) << 8;
}

} // namespace

QImage toIndexed8(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    return rgb.convertToFormat(QImage::Format_Indexed8, paletteFor(rgb), Qt::ThresholdDither);
}

std::optional<QString> writeBitmap(const QImage &image, const QString &path, int bitsPerPixel)
{
    if (bitsPerPixel != 8 && bitsPerPixel != 24)
        return QStringLiteral("%1: cannot write %2 bits per pixel").arg(path).arg(bitsPerPixel);
    const QImage out = bitsPerPixel == 8 ? toIndexed8(image) : image.convertToFormat(QImage::Format_RGB888);
    if (!out.save(path, "BMP"))
        return QStringLiteral("%1: could not be written").arg(path);
    const std::optional<int> written = writtenBitCount(path);
    if (written != bitsPerPixel)
        return QStringLiteral("%1: written with %2 bits per pixel instead of %3")
            .arg(path, written ? QString::number(*written) : QStringLiteral("unknown"))
            .arg(bitsPerPixel);
    return std::nullopt;
}

} // namespace art
