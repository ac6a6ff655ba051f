// The real program opening on a real X server: without its pictures it
// shows nothing but the report of the picture it could not load and ends
// with status 1; with them it opens on the start window, and real clicks on
// the players and start buttons bring up the board, every square showing the
// empty-square picture, until its quit button ends the program.
#include "XSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace std::chrono_literals;

namespace {

const QString kTitle = QStringLiteral("Kaskorn Flumox");
const QSize kStartClient(683, 519);
const QSize kBoardClient(661, 245);

// The only visible window titled "Kaskorn Flumox" once it has the client
// size `size`, or nothing within the timeout.
std::optional<e2e::WindowId> waitForOnly(const e2e::XSession &x, QSize size, std::chrono::milliseconds timeout = 10s)
{
    QElapsedTimer clock;
    clock.start();
    do {
        const auto windows = x.visibleWindows(kTitle);
        if (windows.size() == 1 && x.clientRect(windows.front()).size() == size)
            return windows.front();
        QThread::msleep(20);
    } while (clock.elapsed() < timeout.count());
    return std::nullopt;
}

// Watches the screen while the program starts without its pictures: the
// report comes up as the one window of the game's title, and no game
// window is ever seen meanwhile. Gives the report's window.
std::optional<e2e::WindowId> waitForReportAlone(const e2e::XSession &x, e2e::GameRun &run)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000 && run.running()) {
        const auto windows = x.visibleWindows(kTitle);
        for (const e2e::WindowId w : windows) {
            const QSize size = x.clientRect(w).size();
            EXPECT_NE(size, kStartClient) << "the start window was shown";
            EXPECT_NE(size, kBoardClient) << "the board window was shown";
        }
        for (const char *other : {"About The Game", "Rules", "For Your Information..."})
            EXPECT_TRUE(x.visibleWindows(QString::fromLatin1(other)).empty()) << other;
        if (windows.size() == 1)
            return windows.front();
        EXPECT_LE(windows.size(), 1u);
        QThread::msleep(20);
    }
    return std::nullopt;
}

// Answers the report as a player does, with the Return key; the window
// manager gives the new box the focus, though perhaps not at once.
int answerReport(const e2e::XSession &x, e2e::GameRun &run)
{
    for (int attempt = 0; attempt < 20 && run.running(); ++attempt) {
        x.key(QStringLiteral("Return"));
        const int status = run.waitForExit(500ms);
        if (status != -1 || !run.running())
            return status;
    }
    return run.waitForExit(1s);
}

} // namespace

TEST(OpenWithoutPictures, onlyTheReportOfTheFirstPictureThatCannotBeLoadedIsShownAndTheProgramEnds)
{
    e2e::XSession x(e2e::XSession::Manager::Openbox);
    struct Row {
        const char *what;
        const char *fileNamed;  // the picture the report names
        void (*prepare)(const e2e::GameRun &run);
    };
    const std::vector<Row> rows = {
        {"no graphics folder", "redbl.bmp", [](const e2e::GameRun &) {}},
        {"black.bmp missing", "black.bmp",
         [](const e2e::GameRun &run) {
             run.copyGraphics();
             QFile::remove(run.folder() + QStringLiteral("/graphics/black.bmp"));
         }},
        {"black.bmp ten bytes of garbage", "black.bmp",
         [](const e2e::GameRun &run) {
             run.copyGraphics();
             QFile file(run.folder() + QStringLiteral("/graphics/black.bmp"));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(QByteArray("\x01\x02garbage\x03", 10));
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        e2e::GameRun run(x);
        row.prepare(run);
        run.start();
        const auto report = waitForReportAlone(x, run);
        ASSERT_TRUE(report.has_value()) << "no report came up";
        EXPECT_EQ(answerReport(x, run), 1);
        const QString named = QDir(run.folder()).canonicalPath() + QStringLiteral("/graphics/") + QLatin1StringView(row.fileNamed);
        const QString errors = run.standardError();
        EXPECT_TRUE(errors.contains(named)) << qPrintable(errors);
        EXPECT_TRUE(x.visibleWindows(kTitle).empty());
    }
}

TEST(Open, realClicksStartTheGameOnABoardOfEmptySquaresAndItsQuitButtonEndsIt)
{
    e2e::XSession x;
    e2e::GameRun run(x);
    run.copyGraphics();
    run.start();

    const auto setup = x.waitForWindow(kTitle);
    ASSERT_TRUE(setup.has_value()) << "the start window did not come up";
    EXPECT_EQ(x.clientRect(*setup).size(), kStartClient);

    x.clickIn(*setup, QPoint(48 + 36, 424 + 36));   // the players button
    x.clickIn(*setup, QPoint(280 + 40, 416 + 40));  // the start button, once it has appeared
    const auto board = waitForOnly(x, kBoardClient);
    ASSERT_TRUE(board.has_value()) << "the board window did not replace the start window";

    // Every square shows the empty-square picture. Neighbouring squares
    // overlap by a pixel; there the pixel is that of whichever lies in front.
    const QImage black = QImage(e2e::buildGraphics() + QStringLiteral("/black.bmp")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(black.size(), QSize(41, 41));
    const auto origin = [](int square) { return QPoint(48 + 40 * (square % 10), 24 + 40 * (square / 10)); };
    const auto wrongSquares = [&](const QImage &shot) {
        std::vector<int> wrong;
        for (int i = 0; i < 50; ++i) {
            bool ok = true;
            for (int dy = 0; dy < 41 && ok; ++dy)
                for (int dx = 0; dx < 41 && ok; ++dx) {
                    const QPoint at = origin(i) + QPoint(dx, dy);
                    const QRgb seen = shot.pixel(at) & 0xffffff;
                    bool matches = false;
                    for (int j = 0; j < 50 && !matches; ++j) {
                        const QPoint inside = at - origin(j);
                        matches = QRect(0, 0, 41, 41).contains(inside) && (black.pixel(inside) & 0xffffff) == seen;
                    }
                    ok = matches;
                }
            if (!ok)
                wrong.push_back(i);
        }
        return wrong;
    };
    std::vector<int> wrong;
    QElapsedTimer clock;
    clock.start();
    do {
        // The window may not be painted the moment it is mapped.
        const QImage shot = x.grab(x.clientRect(*board));
        ASSERT_EQ(shot.size(), kBoardClient);
        wrong = wrongSquares(shot);
        if (wrong.empty())
            break;
        QThread::msleep(50);
    } while (clock.elapsed() < 5000);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " squares do not show black.bmp, the first " << wrong.front();

    x.clickIn(*board, QPoint(584 + 35, 168 + 35));
    EXPECT_EQ(run.waitForExit(), 0);
    EXPECT_TRUE(x.visibleWindows(kTitle).empty());
}
