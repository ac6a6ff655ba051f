// A whole two-player game on the real binary under Xvfb, played with the
// mouse: the game is started from the start window, Red and Blue click their
// way through a short game to Red's win, and after every click each square
// and the next-player indicator on the screen must show the pixels of the
// picture file their code calls for. The win brings up the message window,
// whose quit button ends the program with status 0.
#include "XSession.h"
#include "game/rules/rules.h"
#include "tests/rules_fixture.h"
#include "tests/support/GameModel.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QThread>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace e2e;
using namespace rules;

namespace {

const QString kMainTitle = QStringLiteral("Kaskorn Flumox");
const QString kMessageTitle = QStringLiteral("For Your Information...");
constexpr QSize kBoardSize(661, 245);

// A short game in which Blue piles three counters on a few squares while
// Red spreads single counters over the rest; once the board is full, Red's
// cascades take Blue's squares one after another. It was found by a search
// over the rules, and the model checks that every click is accepted and that
// the last one, and no earlier one, wins the game for Red.
constexpr std::array<Square, 107> kScript = {
    12, 18, 37, 18, 13, 18, 44, 4,  2,  4,  14, 4,  0,  3,  21, 3,  10, 3,  30, 43, 34, 43,
    32, 43, 33, 28, 9,  28, 20, 28, 45, 35, 29, 35, 26, 35, 46, 42, 15, 42, 8,  42, 31, 36,
    48, 36, 47, 36, 40, 22, 41, 22, 39, 22, 16, 1,  5,  1,  6,  1,  17, 24, 25, 24, 11, 24,
    23, 49, 19, 49, 27, 49, 7,  38, 26, 38, 26, 38, 26, 49, 25, 49, 25, 49, 26, 49, 26, 49,
    27, 49, 16, 49, 17, 49, 26, 49, 25, 49, 27, 48, 25, 39, 17, 49, 44, 49, 2};
// After this many clicks Red tries Blue's square 18 and is refused.
constexpr int kRefusalAfter = 2;
constexpr Square kRefusedSquare = 18;

// The build's picture files, as the screen must show them.
class Pictures {
public:
    const QImage &file(std::string_view literal)
    {
        const QString name = QString::fromLatin1(literal.data(), qsizetype(literal.size()))
                                 .section(QLatin1Char('\\'), -1);
        auto found = m_images.find(name);
        if (found == m_images.end()) {
            QImage image(buildGraphics() + QLatin1Char('/') + name);
            found = m_images.emplace(name, image.convertToFormat(QImage::Format_RGB32)).first;
        }
        return found->second;
    }

    const QImage &square(Code c) { return file(c == 0 ? emptySquarePicture() : squarePicture(c)); }

private:
    std::map<QString, QImage> m_images;
};

bool samePixel(QRgb a, QRgb b)
{
    return (a & 0xffffff) == (b & 0xffffff);
}

// Whether the pixels of `shot` in `area` are those of `picture` from its
// top-left corner onwards, offset by `skip` into the picture.
bool showsPicture(const QImage &shot, const QRect &area, const QImage &picture, QPoint skip = {})
{
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            if (!samePixel(shot.pixel(area.x() + x, area.y() + y), picture.pixel(skip.x() + x, skip.y() + y)))
                return false;
        }
    }
    return true;
}

QRect squareRect(Square i)
{
    return QRect(48 + 40 * (i % kColumns), 24 + 40 * (i / kColumns), 41, 41);
}

QPoint squareCentre(Square i)
{
    return squareRect(i).center();
}

// What on the board's screenshot differs from the model: the squares whose
// visible part is not their picture, and the indicator. Squares overlap
// their right and lower neighbours by one pixel and the earlier square lies
// in front, so a square's own first column and row are left out where a
// neighbour to the left or above covers them. Squares under `covered` (the
// message window) are skipped.
std::string differences(const QImage &shot, const model::GameModel &game, Pictures &pictures,
                        const QRect &covered = {})
{
    std::string found;
    for (Square i = 0; i < kSquares; ++i) {
        const QRect box = squareRect(i);
        if (covered.intersects(box))
            continue;
        const QPoint skip(i % kColumns > 0 ? 1 : 0, i >= kColumns ? 1 : 0);
        const QRect visible = box.adjusted(skip.x(), skip.y(), 0, 0);
        if (!showsPicture(shot, visible, pictures.square(game.board()[std::size_t(i)]), skip))
            found += " square " + std::to_string(i);
    }
    // The indicator's sunken frame takes two pixels on each side; the
    // picture is drawn inside it from its top-left corner and clipped.
    if (!showsPicture(shot, QRect(610, 10, 37, 37), pictures.file(indicatorPicture(game.turn()))))
        found += " indicator";
    return found;
}

// Polls the screen until the board shows the model, or gives what still
// differs after the timeout.
std::string waitForBoard(const XSession &session, WindowId board, const model::GameModel &game, Pictures &pictures,
                         const QRect &covered = {})
{
    QElapsedTimer clock;
    clock.start();
    std::string wrong;
    do {
        wrong = differences(session.grab(session.clientRect(board)), game, pictures, covered);
        if (wrong.empty())
            return {};
        QThread::msleep(10);
    } while (clock.elapsed() < 5000);
    return wrong;
}

// The start window and the board window share their title; the board is the
// one of the board's size.
std::optional<WindowId> waitForBoardWindow(const XSession &session)
{
    QElapsedTimer clock;
    clock.start();
    do {
        const std::vector<WindowId> shown = session.visibleWindows(kMainTitle);
        if (shown.size() == 1 && session.clientRect(shown.front()).size() == kBoardSize)
            return shown.front();
        QThread::msleep(10);
    } while (clock.elapsed() < 10000);
    return std::nullopt;
}

bool waitForPicture(const XSession &session, WindowId window, const QRect &area, const QImage &picture)
{
    QElapsedTimer clock;
    clock.start();
    do {
        const QRect client = session.clientRect(window);
        if (showsPicture(session.grab(area.translated(client.topLeft())), QRect(QPoint(), area.size()), picture))
            return true;
        QThread::msleep(10);
    } while (clock.elapsed() < 5000);
    return false;
}

TEST(EndToEnd, scriptedTwoPlayerGameIsWonByRedAndQuitEndsTheProgram)
{
    // The script holds: every click accepted, Red's win on the last one.
    {
        model::GameModel check(2);
        for (std::size_t n = 0; n < kScript.size(); ++n) {
            ASSERT_FALSE(check.winner()) << "won before click " << n + 1;
            ASSERT_TRUE(check.click(kScript[n]).accepted) << "click " << n + 1 << " is refused";
        }
        ASSERT_TRUE(check.winner());
        ASSERT_TRUE(check.isOut()[2]);
        ASSERT_FALSE(check.isOut()[1]);
    }

    XSession session;
    GameRun run(session);
    run.copyGraphics();
    run.start();
    Pictures pictures;

    // Two players, then the start button.
    const std::optional<WindowId> start = session.waitForWindow(kMainTitle);
    ASSERT_TRUE(start);
    session.clickIn(*start, QPoint(48 + 36, 424 + 36));
    ASSERT_TRUE(waitForPicture(session, *start, QRect(48, 424, 73, 73), pictures.file("\\graphics\\twoPlay.bmp")));
    session.clickIn(*start, QPoint(280 + 40, 416 + 40));
    const std::optional<WindowId> board = waitForBoardWindow(session);
    ASSERT_TRUE(board);

    model::GameModel game(2);
    ASSERT_EQ(waitForBoard(session, *board, game, pictures), "") << "at the start";

    for (std::size_t n = 0; n < kScript.size(); ++n) {
        if (n == kRefusalAfter) {
            // The refusal brings up the message window; OK takes it away.
            ASSERT_FALSE(game.click(kRefusedSquare).accepted);
            session.clickIn(*board, squareCentre(kRefusedSquare));
            const std::optional<WindowId> message = session.waitForWindow(kMessageTitle);
            ASSERT_TRUE(message);
            session.clickIn(*message, QPoint(248 + 20, 8 + 20));
            ASSERT_TRUE(session.waitForNoWindow(kMessageTitle));
            ASSERT_EQ(waitForBoard(session, *board, game, pictures), "") << "after the refusal";
        }
        ASSERT_TRUE(game.click(kScript[n]).accepted);
        session.clickIn(*board, squareCentre(kScript[n]));
        if (!game.winner()) {
            ASSERT_EQ(waitForBoard(session, *board, game, pictures), "")
                << "after click " << n + 1 << " on square " << kScript[n] << "; the board should be\n"
                << boards::drawBoard(game.board());
        }
    }

    // Red has won: the message window is up, with the board beside it
    // showing Red everywhere and Blue, who is out, on the indicator.
    const std::optional<WindowId> message = session.waitForWindow(kMessageTitle);
    ASSERT_TRUE(message);
    const QRect boardRect = session.clientRect(*board);
    const QRect messageRect = session.clientRect(*message);
    EXPECT_EQ(messageRect.size(), QSize(323, 58));
    EXPECT_EQ(waitForBoard(session, *board, game, pictures, messageRect.translated(-boardRect.topLeft())), "")
        << "after the win";
    EXPECT_EQ(game.turn(), 2);

    session.clickIn(*message, QPoint(248 + 20, 8 + 20));
    EXPECT_EQ(run.waitForExit(), 0) << run.standardError().toStdString();
}

} // namespace
