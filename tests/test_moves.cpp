// One click at a time on the real board window: what each click leaves on the
// squares, the indicator, the totals and the message window; which colours
// are out and whose turn it is; how many picture files a click reads; and
// the quit buttons that end the program once a colour has won.
#include "GameDriver.h"
#include "game/state/Module1.h"
#include "game/frmBoard.h"
#include "game/frmInfo.h"
#include "tests/rules_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

using namespace Module1;
using toolkit::form;

// Captions print as text when a comparison fails.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using Rows = std::array<const char *, rules::kRows>;

rules::Cells cells(const Rows &rows)
{
    return boards::boardFromRows({rows[0], rows[1], rows[2], rows[3], rows[4]});
}

// A game of `players` started through the start window, then the position
// written straight into the shared state, with every occupied square given
// its picture the way the board window gives them after a cascade.
void startAt(int players, const Rows &rows, rules::Player turn)
{
    driver::startProgram();
    driver::startGame(players);
    Board = cells(rows);
    Turn = turn;
    form<frmBoard>().Change();
}

// A click, and then whatever repaints it queued.
void clickSquare(int index)
{
    driver::clickSquare(index);
    QCoreApplication::processEvents();
}

std::array<QString, 4> totals()
{
    frmBoard &board = form<frmBoard>();
    return {board.lblRedScore.caption(), board.lblBlueScore.caption(), board.lblYellowScore.caption(),
            board.lblGreenScore.caption()};
}

std::array<toolkit::Label *, 4> totalLabels()
{
    frmBoard &board = form<frmBoard>();
    return {&board.lblRedScore, &board.lblBlueScore, &board.lblYellowScore, &board.lblGreenScore};
}

QString indicatorOf(rules::Player p)
{
    return driver::gamePicture(rules::indicatorPicture(p));
}

int shownMessageWindows()
{
    int shown = 0;
    for (QWidget *window : QApplication::topLevelWidgets())
        shown += window->isVisible() && window->windowTitle() == QStringLiteral("For Your Information...") ? 1 : 0;
    return shown;
}

using Message = driver::MessageWindow;
using driver::messageWindow;

const Message kRefusal{QStringLiteral("Not Your Colour"), true, true, false};

Message winMessage(const char *text)
{
    return {QString::fromLatin1(text), true, false, true};
}

// Everything a click may change on screen or in the game, for the clicks
// after the win, which must change nothing.
struct Snapshot {
    rules::Cells board{};
    rules::Player turn = 0;
    std::array<QString, 4> totals;
    QString indicator;
    rules::ByPlayer<bool> isOut{};
    std::int16_t outCount = 0;
    bool operator==(const Snapshot &) const = default;
};

Snapshot snapshot()
{
    return {Board, Turn, totals(), driver::turnShows(), IsOut, OutCount};
}

// Watches every showing and every repaint of the message window's line, to
// prove that the design text never reaches the screen.
class MessageWatch : public QObject {
public:
    MessageWatch() { qApp->installEventFilter(this); }
    ~MessageWatch() override { qApp->removeEventFilter(this); }

    std::vector<QString> seen;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Paint) {
            if (auto *info = dynamic_cast<frmInfo *>(object))
                seen.push_back(info->lblInfo.caption());
            else if (auto *widget = dynamic_cast<QWidget *>(object); widget && event->type() == QEvent::Paint) {
                if (auto *window = dynamic_cast<frmInfo *>(widget->window()); window && widget == &window->lblInfo)
                    seen.push_back(window->lblInfo.caption());
            }
        }
        return false;
    }
};

// ---------------------------------------------------------------------------
// One click (or a short sequence) from a set position, and everything it
// leaves: the board, the turn, the pictures, the totals, who is out and the
// message window. No click in these rows is refused, so a win is the first
// use of the message window.

struct ClickCase {
    const char *name;
    int players;
    Rows before;
    rules::Player turn;
    std::vector<int> clicks;
    Rows after;
    rules::Player turnAfter;
    std::array<const char *, 4> totals;  // Red, Blue, Yellow, Green
    bool hasEmpty;
    const char *out;                     // per colour: 'x' out, '.' not
    std::int16_t outCount;
    const char *win;                     // nullptr: winner never ran
};

void PrintTo(const ClickCase &c, std::ostream *out)
{
    *out << c.name;
}

const Rows kEmpty = {". . . . . . . . . .", ". . . . . . . . . .", ". . . . . . . . . .", ". . . . . . . . . .",
                     ". . . . . . . . . ."};
constexpr const char *kAllRed = "1 1 1 1 1 1 1 1 1 1";
constexpr const char *kAllBlue = "5 5 5 5 5 5 5 5 5 5";
constexpr const char *kAllYellow = "9 9 9 9 9 9 9 9 9 9";
constexpr const char *kAllGreen = "13 13 13 13 13 13 13 13 13 13";

const std::vector<ClickCase> kClickCases = {
    {"firstClickOfTheGame", 4, kEmpty, 1, {23},
     {". . . . . . . . . .", ". . . . . . . . . .", ". . . 1 . . . . . .", ". . . . . . . . . .", ". . . . . . . . . ."},
     2, {"1", "0", "0", "0"}, true, "....", 0, nullptr},
    {"capturedPlayerIsNotOutWhileSquaresAreEmpty", 2,
     {"3 5 . . . . . . . .", ". . . . . . . . . .", ". . . . . . . . . .", ". . . . . . . . . .", ". . . . . . . . . ."},
     1, {0},
     {"1 1 . . . . . . . .", "1 . . . . . . . . .", ". . . . . . . . . .", ". . . . . . . . . .", ". . . . . . . . . ."},
     2, {"3", "0", "0", "0"}, true, "....", 0, nullptr},
    {"capturedPlayerKeepsTheTurnAndPlacesOnAnEmptySquare", 2,
     {"3 5 . . . . . . . .", ". . . . . . . . . .", ". . . . . . . . . .", ". . . . . . . . . .", ". . . . . . . . . ."},
     1, {0, 45},
     {"1 1 . . . . . . . .", "1 . . . . . . . . .", ". . . . . . . . . .", ". . . . . . . . . .", ". . . . . 5 . . . ."},
     1, {"3", "1", "0", "0"}, true, "....", 0, nullptr},
    {"lastPlayerWrapsToRed", 3,
     {"1 5 . . . . . . . .", ". . . . . . . . . .", ". . . . . . . . . .", ". . . . . . . . . .", ". . . . . . . . . ."},
     3, {2},
     {"1 5 9 . . . . . . .", ". . . . . . . . . .", ". . . . . . . . . .", ". . . . . . . . . .", ". . . . . . . . . ."},
     1, {"1", "1", "1", "0"}, true, "....", 0, nullptr},
    // The last empty square filled while all three players hold counters:
    // only Green, not in play, goes out, on its hidden label.
    {"fillingClickLeavesEveryPlayerIn", 3,
     {"1 5 9 1 5 9 1 5 9 1", "5 9 1 5 9 1 5 9 1 5", "9 1 5 9 1 5 9 1 5 9", "1 5 9 1 5 9 1 5 9 1",
      "5 9 1 5 9 1 5 9 1 ."},
     1, {49},
     {"1 5 9 1 5 9 1 5 9 1", "5 9 1 5 9 1 5 9 1 5", "9 1 5 9 1 5 9 1 5 9", "1 5 9 1 5 9 1 5 9 1",
      "5 9 1 5 9 1 5 9 1 1"},
     2, {"18", "16", "16", "Out"}, false, "...x", 0, nullptr},
    // Yellow and Green are out but do not count: two players out would
    // never equal NumPlayers - 1.
    {"twoPlayersFullBoardCountsOnlyRedAndBlue", 2,
     {"1 5 1 5 1 5 1 5 1 5", "5 1 5 1 5 1 5 1 5 1", "1 5 1 5 1 5 1 5 1 5", "5 1 5 1 5 1 5 1 5 1",
      "1 5 1 5 1 5 1 5 1 5"},
     2, {1},
     {"1 6 1 5 1 5 1 5 1 5", "5 1 5 1 5 1 5 1 5 1", "1 5 1 5 1 5 1 5 1 5", "5 1 5 1 5 1 5 1 5 1",
      "1 5 1 5 1 5 1 5 1 5"},
     1, {"25", "26", "Out", "Out"}, false, "..xx", 0, nullptr},
    {"turnSkipsOnePlayerOut", 3, {"3 5 9 9 9 9 9 9 9 9", kAllYellow, kAllYellow, kAllYellow, kAllYellow}, 1, {0},
     {"1 1 9 9 9 9 9 9 9 9", "1 9 9 9 9 9 9 9 9 9", kAllYellow, kAllYellow, kAllYellow},
     3, {"3", "Out", "47", "Out"}, false, ".x.x", 1, nullptr},
    // Blue and Yellow lose their last counters in one click: both go out,
    // nobody has won, and the turn passes both to reach Green.
    {"twoPlayersOutInOneClickAndBothSkipped", 4,
     {"3 5 13 13 13 13 13 13 13 13", "9 13 13 13 13 13 13 13 13 13", kAllGreen, kAllGreen, kAllGreen}, 1, {0},
     {"1 1 13 13 13 13 13 13 13 13", "1 13 13 13 13 13 13 13 13 13", kAllGreen, kAllGreen, kAllGreen},
     4, {"3", "Out", "Out", "47"}, false, ".xx.", 2, nullptr},
    {"lastPlayerWrapsPastRedOut", 3, {"1 11 5 5 5 5 5 5 5 5", kAllBlue, kAllBlue, kAllBlue, kAllBlue}, 3, {1},
     {"9 9 9 5 5 5 5 5 5 5", "5 9 5 5 5 5 5 5 5 5", kAllBlue, kAllBlue, kAllBlue},
     2, {"Out", "46", "4", "Out"}, false, "x..x", 1, nullptr},
    // The wins: the winner's total alone, "Out" on the three other labels,
    // and the turn left on the player after the winner, who is out.
    {"redWinsTwoPlayers", 2, {"3 5 1 1 1 1 1 1 1 1", kAllRed, kAllRed, kAllRed, kAllRed}, 1, {0},
     {kAllRed, "2 1 1 1 1 1 1 1 1 1", kAllRed, kAllRed, kAllRed},
     2, {"51", "Out", "Out", "Out"}, false, ".xxx", 1, "Red Wins!"},
    {"redWinsThreePlayers", 3, {"3 5 1 1 1 1 1 1 1 1", "9 1 1 1 1 1 1 1 1 1", kAllRed, kAllRed, kAllRed}, 1, {0},
     {kAllRed, kAllRed, kAllRed, kAllRed, kAllRed},
     2, {"50", "Out", "Out", "Out"}, false, ".xxx", 2, "Red Wins!"},
    {"blueWinsTwoPlayers", 2, {"1 7 5 5 5 5 5 5 5 5", kAllBlue, kAllBlue, kAllBlue, kAllBlue}, 2, {1},
     {"5 5 6 5 5 5 5 5 5 5", "5 6 5 5 5 5 5 5 5 5", kAllBlue, kAllBlue, kAllBlue},
     1, {"Out", "52", "Out", "Out"}, false, "x.xx", 1, "Blue Wins!"},
    {"greenWinsFourPlayers", 4,
     {kAllGreen, kAllGreen, kAllGreen, "13 13 13 13 13 13 13 13 13 5", "13 13 13 13 13 13 13 13 9 15"}, 4, {49},
     {kAllGreen, kAllGreen, kAllGreen, kAllGreen, kAllGreen},
     1, {"Out", "Out", "Out", "50"}, false, "xxx.", 3, "Green Wins!"},
};

class ClickOutcome : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ClickOutcome, leavesBoardTurnTotalsAndMessage)
{
    const ClickCase &c = GetParam();
    startAt(c.players, c.before, c.turn);
    ASSERT_EQ(driver::messageWindowIfCreated(), nullptr);

    for (const int square : c.clicks)
        clickSquare(square);

    EXPECT_EQ(boards::drawBoard(Board), boards::drawBoard(cells(c.after)));
    EXPECT_EQ(Turn, c.turnAfter);
    EXPECT_EQ(driver::turnShows(), indicatorOf(c.turnAfter));
    EXPECT_TRUE(driver::boardShowsGame());
    const std::array<QString, 4> expectedTotals = {QString::fromLatin1(c.totals[0]), QString::fromLatin1(c.totals[1]),
                                                   QString::fromLatin1(c.totals[2]), QString::fromLatin1(c.totals[3])};
    EXPECT_EQ(totals(), expectedTotals);
    EXPECT_EQ(HasEmpty, c.hasEmpty);
    for (rules::Player p = 1; p <= rules::kColours; ++p) {
        SCOPED_TRACE(std::string(rules::colourName(p)));
        EXPECT_EQ(IsOut[p], c.out[p - 1] == 'x');
        // Colours not in play keep their hidden row, "Out" or not.
        EXPECT_EQ(!totalLabels()[std::size_t(p - 1)]->isHidden(), p <= c.players);
    }
    EXPECT_EQ(OutCount, c.outCount);

    if (c.win) {
        EXPECT_EQ(messageWindow(), winMessage(c.win));
        EXPECT_EQ(shownMessageWindows(), 1);
    } else {
        EXPECT_EQ(driver::messageWindowIfCreated(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Moves, ClickOutcome, ::testing::ValuesIn(kClickCases),
                         [](const ::testing::TestParamInfo<ClickCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The message window before the win: refusals bring it up with OK, OK takes
// it away, and legal moves leave it as it is.

TEST(MessageWindow, refusalsShowNotYourColourWithOK)
{
    MessageWatch watch;
    driver::startProgram();
    driver::startGame(3);
    clickSquare(0);
    ASSERT_EQ(Turn, 2);
    ASSERT_EQ(driver::messageWindowIfCreated(), nullptr);
    const rules::Cells board = Board;

    // Blue on Red's square: the first refusal creates the window.
    clickSquare(0);
    frmInfo *info = driver::messageWindowIfCreated();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(messageWindow(), kRefusal);
    EXPECT_EQ(info->windowTitle(), QStringLiteral("For Your Information..."));
    EXPECT_EQ(info->size(), QSize(323, 58));
    EXPECT_EQ(Board, board);
    EXPECT_EQ(Turn, 2);
    EXPECT_EQ(driver::turnShows(), indicatorOf(2));
    EXPECT_EQ(totals(), (std::array<QString, 4>{"1", "0", "0", "0"}));

    // Again while it is up: still one window, the same line, OK.
    clickSquare(0);
    EXPECT_EQ(shownMessageWindows(), 1);
    EXPECT_EQ(messageWindow(), kRefusal);
    EXPECT_EQ(Turn, 2);

    // OK hides it and keeps its line and its button.
    driver::click(info->picOK);
    QCoreApplication::processEvents();
    EXPECT_EQ(messageWindow(), (Message{QStringLiteral("Not Your Colour"), false, true, false}));
    EXPECT_EQ(Turn, 2);

    clickSquare(0);
    EXPECT_EQ(messageWindow(), kRefusal);

    // Legal moves by Blue and Yellow leave the refusal on screen.
    clickSquare(1);
    EXPECT_EQ(Turn, 3);
    clickSquare(2);
    EXPECT_EQ(Turn, 1);
    EXPECT_EQ(messageWindow(), kRefusal);
    EXPECT_TRUE(driver::boardShowsGame());

    ASSERT_FALSE(watch.seen.empty());
    for (const QString &caption : watch.seen)
        EXPECT_NE(caption, QStringLiteral("lblInfo"));
}

// ---------------------------------------------------------------------------
// The win, whatever the message window showed before, and the clicks after
// it: every one refused, the win message back with quit alone, nothing else
// changed.

const Rows kRedToWin = {"3 5 1 1 1 1 1 1 1 1", kAllRed, kAllRed, kAllRed, kAllRed};

// Two players; Red's click on square 0 captures Blue's last square.
void winAsRed()
{
    startAt(2, kRedToWin, 1);
    clickSquare(0);
}

enum class BeforeTheWin { RefusalShown, RefusalDismissed };

void PrintTo(BeforeTheWin before, std::ostream *out)
{
    *out << (before == BeforeTheWin::RefusalShown ? "refusal shown" : "refusal dismissed");
}

class WinMessage : public ::testing::TestWithParam<BeforeTheWin> {};

TEST_P(WinMessage, replacesTheRefusalAndComesBackAfterEveryClick)
{
    startAt(2, kRedToWin, 1);
    clickSquare(1);
    ASSERT_EQ(messageWindow(), kRefusal);
    if (GetParam() == BeforeTheWin::RefusalDismissed) {
        driver::click(driver::messageWindowIfCreated()->picOK);
        ASSERT_FALSE(messageWindow().shown);
    }

    clickSquare(0);
    EXPECT_EQ(messageWindow(), winMessage("Red Wins!"));
    EXPECT_EQ(Turn, 2);
    EXPECT_EQ(driver::turnShows(), indicatorOf(2));
    EXPECT_TRUE(IsOut[2]);
    const Snapshot won = snapshot();

    for (const int square : {0, 1, 10, 25, 49}) {
        SCOPED_TRACE("click on square " + std::to_string(square) + " after the win");
        clickSquare(square);
        EXPECT_EQ(messageWindow(), winMessage("Red Wins!"));
        EXPECT_EQ(shownMessageWindows(), 1);
        EXPECT_TRUE(snapshot() == won);
        EXPECT_TRUE(driver::boardShowsGame());
    }
}

INSTANTIATE_TEST_SUITE_P(Moves, WinMessage,
                         ::testing::Values(BeforeTheWin::RefusalShown, BeforeTheWin::RefusalDismissed),
                         [](const ::testing::TestParamInfo<BeforeTheWin> &info) {
                             return info.param == BeforeTheWin::RefusalShown ? std::string("refusalShown")
                                                                              : std::string("refusalDismissed");
                         });

// Both quit buttons end the program while the win is on screen; each death
// test replays the game in a fresh process of its own.
TEST(MessageWindowDeathTest, quitAfterTheWinEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    winAsRed();
    ASSERT_EQ(messageWindow(), winMessage("Red Wins!"));
    EXPECT_EXIT(driver::click(driver::messageWindowIfCreated()->picQuit), ::testing::ExitedWithCode(0), "");
}

TEST(BoardDeathTest, quitEndsTheProgramWhileTheWinIsShown)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    winAsRed();
    ASSERT_EQ(messageWindow(), winMessage("Red Wins!"));
    EXPECT_EXIT(driver::click(form<frmBoard>().picQuit), ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------------------
// A cascade through the window: the turn has moved on and the squares show
// the settled board by the time the window repaints inside the click.

// Records, at each repaint of the board window, whose turn it was and
// whether every square showed the picture of its code.
class BoardPaintWatch : public QObject {
public:
    BoardPaintWatch() { form<frmBoard>().installEventFilter(this); }
    ~BoardPaintWatch() override { form<frmBoard>().removeEventFilter(this); }

    struct Paint {
        rules::Player turn;
        bool squaresShowBoard;
    };
    std::vector<Paint> paints;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            bool all = true;
            for (int i = 0; i < rules::kSquares; ++i)
                all = all && driver::squareShows(i) == driver::pictureOfCode(Board[std::size_t(i)]);
            paints.push_back({Turn, all});
        }
        return false;
    }
};

const Rows kCascade = {"3 3 2 5 . 9 9 . . .", "3 . 3 6 5 . 10 . . .", "2 3 3 7 . . 11 . . .",
                       ". 1 3 . 5 . . . 9 .", ". . 1 . . . . . . ."};

TEST(Moves, cascadeSettlesBeforeTheRepaintAndEverySquareShowsItsCode)
{
    startAt(3, kCascade, 1);
    // The model of the same cascade, to hold the window against.
    rules::Cells expected = cells(kCascade);
    expected[12] = rules::criticalCode(1);
    const rules::CascadeReport report = rules::resolveCascade(expected);
    ASSERT_GE(report.sweeps, 3);
    ASSERT_GE(report.explosions, 4);

    QCoreApplication::processEvents();
    BoardPaintWatch watch;
    driver::clickSquare(12);
    // The repaint came inside the click, before control returned here.
    ASSERT_FALSE(watch.paints.empty());
    EXPECT_EQ(watch.paints.front().turn, 2);
    EXPECT_TRUE(watch.paints.front().squaresShowBoard);

    EXPECT_EQ(boards::drawBoard(Board), boards::drawBoard(expected));
    EXPECT_GE(Board[12], rules::oneCounter(1));
    EXPECT_LE(Board[12], rules::oneCounter(1) + 2);
    EXPECT_EQ(Turn, 2);
    EXPECT_TRUE(driver::boardShowsGame());
    EXPECT_EQ(totals(), (std::array<QString, 4>{"32", "3", "8", "0"}));
}

// ---------------------------------------------------------------------------
// Picture files read per click. The game is pointed at a private copy of the
// graphics folder, where inotify counts every opening of a file; beside
// that, each picture box shows a new picture object exactly when its file
// was read for it.

class FileOpens {
public:
    explicit FileOpens(const QString &folder)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Closes are watched too, only so that two openings of one file in
        // a row are not merged into one event.
        inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_CLOSE_NOWRITE);
    }
    ~FileOpens() { ::close(m_fd); }
    FileOpens(const FileOpens &) = delete;
    FileOpens &operator=(const FileOpens &) = delete;

    // Files opened since the last call.
    int take()
    {
        int opened = 0;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                return opened;
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if ((event->mask & IN_OPEN) && !(event->mask & IN_ISDIR))
                    ++opened;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd;
};

// Which picture object each square and the indicator hold.
struct PictureKeys {
    std::array<qint64, rules::kSquares> squares{};
    qint64 indicator = 0;
};

PictureKeys pictureKeys()
{
    PictureKeys keys;
    for (int i = 0; i < rules::kSquares; ++i)
        keys.squares[std::size_t(i)] = form<frmBoard>().Grid[i].picture().image().cacheKey();
    keys.indicator = form<frmBoard>().picTurn.picture().image().cacheKey();
    return keys;
}

// The squares that were given a new picture between two readings.
std::vector<int> squaresReloaded(const PictureKeys &before, const PictureKeys &after)
{
    std::vector<int> changed;
    for (int i = 0; i < rules::kSquares; ++i) {
        if (before.squares[std::size_t(i)] != after.squares[std::size_t(i)])
            changed.push_back(i);
    }
    return changed;
}

std::vector<int> occupiedSquares()
{
    std::vector<int> occupied;
    for (int i = 0; i < rules::kSquares; ++i) {
        if (Board[std::size_t(i)] != 0)
            occupied.push_back(i);
    }
    return occupied;
}

TEST(Moves, fileReadsPerClick)
{
    startAt(3, kCascade, 1);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir source(QDir::current().filePath(QStringLiteral("graphics")));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("graphics")));
    for (const QString &name : source.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(source.filePath(name), folder.path() + QStringLiteral("/graphics/") + name));
    GamePath = toolkit::FilePath(folder.path());
    FileOpens opens(folder.path() + QStringLiteral("/graphics"));

    // Refused: Red on Blue's square reads the indicator alone.
    PictureKeys before = pictureKeys();
    clickSquare(3);
    PictureKeys after = pictureKeys();
    EXPECT_EQ(opens.take(), 1);
    EXPECT_EQ(squaresReloaded(before, after), std::vector<int>{});
    EXPECT_NE(after.indicator, before.indicator);
    EXPECT_EQ(driver::turnShows(), folder.path() + QStringLiteral("/graphics/redbl.bmp"));

    // Accepted without a cascade: the square and the indicator.
    before = after;
    clickSquare(4);
    after = pictureKeys();
    EXPECT_EQ(opens.take(), 2);
    EXPECT_EQ(squaresReloaded(before, after), std::vector<int>{4});
    EXPECT_NE(after.indicator, before.indicator);

    clickSquare(3);
    clickSquare(5);
    ASSERT_EQ(Turn, 1);
    ASSERT_EQ(opens.take(), 4);

    // A cascade: the clicked square, the indicator, and every square
    // occupied once it has settled, the clicked one again among them.
    before = pictureKeys();
    clickSquare(12);
    after = pictureKeys();
    const std::vector<int> occupied = occupiedSquares();
    EXPECT_EQ(opens.take(), 2 + int(occupied.size()));
    EXPECT_EQ(squaresReloaded(before, after), occupied);
    EXPECT_NE(after.indicator, before.indicator);
}

} // namespace
