// The game's pictures, drawn with QPainter rather than kept as files in the
// source tree: the board squares and counters, the next-player ball, the
// buttons and the title screen. makeart writes them out as Windows bitmaps
// at build time; the game only ever reads the bitmaps.
#pragma once

#include <QImage>
#include <QString>

#include <vector>

namespace art {

enum class Hue { Red, Blue, Yellow, Green };

// A board square is 41 pixels wide; neighbouring squares overlap by one
// pixel on screen, so each square's one-pixel frame doubles as a grid line.
constexpr int kSquare = 41;

// All lettering is in this family, bold: Arial's metrics, free to ship.
inline constexpr const char *kFontFamily = "Liberation Sans";

// An empty board square: black inside a one-pixel dark blue frame.
QImage emptySquare();

// A board square holding `count` counters (1 to 3) of one colour.
QImage counterSquare(Hue hue, int count);

// One large ball of the player whose turn it is, for the next-player box.
QImage nextPlayerBall(Hue hue);

// A 73 x 73 button face: `balls` counters (red, blue, yellow, green in turn,
// one per corner) under a large outlined `symbol`.
QImage playersPicture(const QString &symbol, int balls);

// The 640 x 480 title screen.
QImage titlePicture();

// A square button face: one ball of `hue` with `word` written across it in
// `letters`, outlined in a dark colour so it reads on any ball.
QImage labelledBall(int side, Hue hue, const QString &word, const QColor &letters);

// Where a picture goes: beside the game in graphics/, or into the program.
enum class Folder { Graphics, Builtin };

struct PictureFile {
    QString name;  // such as "red2.bmp"
    Folder folder;
    int bitsPerPixel;  // 8 or 24
    QImage image;
};

// Every picture the game ships, drawn.
std::vector<PictureFile> allPictures();

} // namespace art
