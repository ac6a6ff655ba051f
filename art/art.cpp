// Drawing the game's pictures. Everything is built from two strokes of the
// brush: a shaded ball for the counters and an outlined piece of lettering,
// laid out on black in the different sizes the game needs.
#include "art/art.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <array>

namespace art {

namespace {

constexpr QColor kFrame{9, 27, 115};
constexpr QColor kCyan{0, 255, 255};
constexpr QColor kLightBlue{140, 200, 255};
constexpr QColor kInk{0, 0, 80};  // the dark edge of lettering drawn over balls
constexpr int kButton = 73;
constexpr QSize kTitleSize{640, 480};
constexpr int kTitleHidden = 40;  // rows at the top of the title that the screen cuts off

QColor baseColour(Hue hue)
{
    switch (hue) {
    case Hue::Red: return {255, 0, 0};
    case Hue::Blue: return {0, 0, 255};
    case Hue::Yellow: return {255, 255, 0};
    case Hue::Green: return {0, 255, 0};
    }
    return Qt::black;
}

// `from` moved the fraction `t` of the way towards `to`.
QColor mix(const QColor &from, const QColor &to, qreal t)
{
    const auto channel = [t](int a, int b) { return qRound(a + (b - a) * t); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
        channel(from.blue(), to.blue()));
}

QImage blackCanvas(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

QPointF middle(const QImage &image)
{
    return QRectF(QPointF(0, 0), image.size()).center();
}

// A ball lit from the top left: the gradient starts at a near-white
// highlight and runs out to a dark rim, so it reads as round even a few
// pixels across. Its edge fades into the black behind it.
void drawBall(QPainter &painter, QPointF centre, qreal radius, Hue hue)
{
    const QColor base = baseColour(hue);
    QRadialGradient shade(centre, radius, centre + QPointF(-0.38 * radius, -0.42 * radius));
    shade.setColorAt(0.0, mix(base, Qt::white, 0.85));
    shade.setColorAt(0.22, mix(base, Qt::white, 0.3));
    shade.setColorAt(0.55, base);
    shade.setColorAt(0.85, mix(base, Qt::black, 0.45));
    shade.setColorAt(1.0, mix(base, Qt::black, 0.75));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawEllipse(centre, radius, radius);
    painter.restore();
}

struct Lettering {
    QBrush fill;
    QColor outline;
    qreal outlineWidth;  // in pixels of the finished picture
};

// Writes `text` in bold as large as fits inside `box`, centred on it. The
// outline is stroked first and the letters filled over it, so the outline
// only grows outwards and small letters keep their strokes.
void drawLettering(QPainter &painter, const QString &text, const QRectF &box, const Lettering &style)
{
    QFont font(QString::fromLatin1(kFontFamily));
    font.setBold(true);
    font.setPixelSize(200);
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF ink = path.boundingRect();
    const QRectF room = box.adjusted(style.outlineWidth, style.outlineWidth, -style.outlineWidth, -style.outlineWidth);
    const qreal scale = std::min(room.width() / ink.width(), room.height() / ink.height());
    QTransform place;
    place.translate(box.center().x(), box.center().y());
    place.scale(scale, scale);
    place.translate(-ink.center().x(), -ink.center().y());
    const QPainterPath placed = place.map(path);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(placed, QPen(style.outline, 2 * style.outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(placed, style.fill);
    painter.restore();
}

// Bright at the top of `box`, deeper at the bottom, like light falling on
// raised letters.
QLinearGradient cyanSheen(const QRectF &box)
{
    QLinearGradient sheen(box.topLeft(), box.bottomLeft());
    sheen.setColorAt(0.0, QColor(200, 255, 255));
    sheen.setColorAt(0.45, kCyan);
    sheen.setColorAt(1.0, QColor(0, 150, 200));
    return sheen;
}

// Where the counters of a square sit, as offsets from its middle, and how
// large they are: one in the middle, two side by side, three in a triangle.
struct CounterLayout {
    qreal radius;
    std::array<QPointF, 3> offsets;
};

CounterLayout counterLayout(int count)
{
    switch (count) {
    case 1: return {12.0, {QPointF(0, 0)}};
    case 2: return {8.0, {QPointF(-9, 0), QPointF(9, 0)}};
    default: return {7.5, {QPointF(0, -7.5), QPointF(-8.5, 7), QPointF(8.5, 7)}};
    }
}

} // namespace

QImage emptySquare()
{
    QImage image = blackCanvas(QSize(kSquare, kSquare));
    QPainter painter(&image);
    painter.setPen(kFrame);
    painter.drawRect(0, 0, kSquare - 1, kSquare - 1);
    return image;
}

QImage counterSquare(Hue hue, int count)
{
    QImage image = emptySquare();
    QPainter painter(&image);
    const CounterLayout layout = counterLayout(count);
    for (int i = 0; i < std::clamp(count, 1, 3); ++i)
        drawBall(painter, middle(image) + layout.offsets[std::size_t(i)], layout.radius, hue);
    return image;
}

QImage nextPlayerBall(Hue hue)
{
    // The box showing it may hide the right and bottom four pixels, so the
    // ball sits in the middle of the top-left 37 x 37.
    constexpr qreal kSeen = kSquare - 4;
    QImage image = blackCanvas(QSize(kSquare, kSquare));
    QPainter painter(&image);
    drawBall(painter, QPointF(kSeen / 2, kSeen / 2), kSeen / 2 - 1, hue);
    return image;
}

QImage playersPicture(const QString &symbol, int balls)
{
    constexpr std::array<Hue, 4> kTurnOrder{Hue::Red, Hue::Blue, Hue::Yellow, Hue::Green};
    constexpr qreal kCorner = 18.5;  // from the middle to each ball's centre
    QImage image = blackCanvas(QSize(kButton, kButton));
    QPainter painter(&image);
    for (int i = 0; i < std::clamp(balls, 0, 4); ++i) {
        const QPointF corner(i % 2 ? kCorner : -kCorner, i / 2 ? kCorner : -kCorner);
        drawBall(painter, middle(image) + corner, 15, kTurnOrder[std::size_t(i)]);
    }
    const QRectF box(10, 6, kButton - 20, kButton - 12);
    drawLettering(painter, symbol, box, {cyanSheen(box), kInk, 2.0});
    return image;
}

QImage titlePicture()
{
    constexpr std::array<Hue, 4> kRow{Hue::Red, Hue::Yellow, Hue::Green, Hue::Blue};
    constexpr qreal kRadius = 56;
    constexpr qreal kSpacing = 160;
    constexpr std::array<qreal, 2> kRowsAt{kTitleHidden + 82.0, kTitleSize.height() - 82.0};
    QImage image = blackCanvas(kTitleSize);
    QPainter painter(&image);
    for (qreal y : kRowsAt) {
        for (std::size_t i = 0; i < kRow.size(); ++i)
            drawBall(painter, QPointF(kSpacing / 2 + kSpacing * qreal(i), y), kRadius, kRow[i]);
    }
    const qreal middleY = (kRowsAt[0] + kRowsAt[1]) / 2;
    const QRectF box(14, middleY - 58, kTitleSize.width() - 29, 116);
    drawLettering(painter, QStringLiteral("Kaskorn Flumox"), box, {cyanSheen(box), QColor(0, 60, 140), 3.0});
    return image;
}

QImage labelledBall(int side, Hue hue, const QString &word, const QColor &letters)
{
    QImage image = blackCanvas(QSize(side, side));
    QPainter painter(&image);
    const qreal radius = side / 2.0 - 1;
    drawBall(painter, middle(image), radius, hue);
    // Across the ball's middle, nearly its full width, in letters not much
    // taller than a third of it.
    const QRectF box(middle(image) - QPointF(radius * 0.98, radius * 0.36), QSizeF(radius * 1.96, radius * 0.72));
    drawLettering(painter, word, box, {letters, kInk, side < 60 ? 1.0 : 1.5});
    return image;
}

std::vector<PictureFile> allPictures()
{
    const std::array<std::pair<Hue, QString>, 4> colours{{{Hue::Red, QStringLiteral("red")},
        {Hue::Blue, QStringLiteral("blue")}, {Hue::Yellow, QStringLiteral("yellow")},
        {Hue::Green, QStringLiteral("green")}}};
    std::vector<PictureFile> files{{QStringLiteral("black.bmp"), Folder::Graphics, 24, emptySquare()}};
    for (const auto &[hue, name] : colours) {
        for (int count = 1; count <= 3; ++count)
            files.push_back({name + QString::number(count) + ".bmp", Folder::Graphics, 24, counterSquare(hue, count)});
        files.push_back({name + "bl.bmp", Folder::Graphics, 24, nextPlayerBall(hue)});
    }
    const std::array<QString, 3> buttons{
        QStringLiteral("twoPlay.bmp"), QStringLiteral("threeP.bmp"), QStringLiteral("fourP.bmp")};
    for (int players = 2; players <= 4; ++players)
        files.push_back({buttons[std::size_t(players - 2)], Folder::Graphics, 24,
            playersPicture(QString::number(players), players)});

    const QString quit = QStringLiteral("Quit");
    files.push_back({QStringLiteral("title.bmp"), Folder::Builtin, 24, titlePicture()});
    files.push_back({QStringLiteral("players.bmp"), Folder::Builtin, 8, playersPicture(QStringLiteral("?"), 4)});
    files.push_back({QStringLiteral("start.bmp"), Folder::Builtin, 8,
        labelledBall(80, Hue::Yellow, QStringLiteral("Start"), kCyan)});
    files.push_back({QStringLiteral("quit80.bmp"), Folder::Builtin, 8, labelledBall(80, Hue::Green, quit, kCyan)});
    files.push_back({QStringLiteral("quit70.bmp"), Folder::Builtin, 8, labelledBall(70, Hue::Green, quit, kLightBlue)});
    files.push_back({QStringLiteral("ok41.bmp"), Folder::Builtin, 8,
        labelledBall(kSquare, Hue::Green, QStringLiteral("OK"), kLightBlue)});
    files.push_back({QStringLiteral("quit41.bmp"), Folder::Builtin, 8, labelledBall(kSquare, Hue::Green, quit, kLightBlue)});
    for (int count = 1; count <= 3; ++count)
        files.push_back({"rules" + QString::number(count) + ".bmp", Folder::Builtin, 24, counterSquare(Hue::Red, count)});
    return files;
}

} // namespace art
