// The game as it opens: the start window and the board window behind it in
// their opening state and layout, choosing the number of players, starting
// the game, the flashing About label, the board window's Change, and the
// quit buttons. Every test drives the real windows with clicks.
#include "GameDriver.h"

#include "game/frmInfo.h"
#include "rules_fixture.h"
#include "screens/frmAboutMe.h"
#include "toolkit/TestInterface.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using toolkit::testing::TimerAccess;

using namespace Module1;
using toolkit::form;

namespace {

// The path is built from GamePath at the moment of the call, so the result changes once a test
// points GamePath at another folder. It comes back as text because it is compared with what a
// picture reports as its source.
QString picturePath(const char *literal)
{
    return (GamePath + literal).toString();
}

bool windowTitled(const QString &title)
{
    // topLevelWidgets() lists hidden windows too, so a false result means that no window with this
    // title exists at all, not just that none is on screen.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->windowTitle() == title)
            return true;
    }
    return false;
}

// A click at a point of a window's client area, delivered through the window
// as the platform delivers a player's click, so that it reaches whichever
// control lies in front there.
void clickAt(toolkit::Form &window, QPoint point)
{
    // windowHandle() is null until the window has a native window behind it, so the window must
    // have been shown before it can be clicked this way.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, point);
}

// One control of a window as the layout puts it.
struct Placed {
    // Only the pointer is kept, so the text must outlive the row. String literals do so by
    // themselves; names made at run time need an owner.
    const char *name;
    QWidget *control;
    // Compared with geometry(), which is relative to the control's parent, and also used as a
    // point in the window by childAt(). Both hold together only for controls placed directly in
    // the window.
    QRect rect;
    bool visible;
    // Caption and colour are looked at only when the control is a label, and an empty optional
    // skips the check.
    std::optional<QString> caption = std::nullopt;
    std::optional<QColor> colour = std::nullopt;
    // Unlike the two fields above, this is compared for every label, so a label's row has to name
    // its alignment.
    Qt::Alignment alignment = {};
};

// Checks each control against its row: place and visibility for all, text properties for labels,
// and for visible ones that nothing lies in front. SCOPED_TRACE puts the control's name into any
// failure, since the checks themselves are the same for every row.
void expectLayout(toolkit::Form &window, const std::vector<Placed> &controls)
{
    for (const Placed &c : controls) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.control->geometry(), c.rect);
        // isVisibleTo() tells whether the control would be seen if the window were shown. That
        // lets the same check work on the board window while it is still hidden, where isVisible()
        // would be false for every control.
        EXPECT_EQ(c.control->isVisibleTo(&window), c.visible);
        if (auto *label = dynamic_cast<toolkit::Label *>(c.control)) {
            if (c.caption) {
                EXPECT_EQ(label->caption(), *c.caption);
            }
            if (c.colour) {
                EXPECT_EQ(label->foreColor(), *c.colour);
            }
            // The vertical part of the alignment is masked out, so rows state the horizontal flag
            // alone.
            EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, c.alignment);
            EXPECT_EQ(label->font().family(), QStringLiteral("Arial"));
        }
        // Nothing covers a visible control's middle: a click there is its own.
        if (c.visible) {
            EXPECT_EQ(window.childAt(c.rect.center()), c.control);
        }
    }
}

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kYellow(255, 255, 0);
const QColor kGreen(0, 255, 0);
// The Green row of the board's panel is darker than the green the About label flashes in, so the
// two need separate constants.
const QColor kBoardGreen(0, 192, 0);

} // namespace

TEST(Opening, theStartWindowIsShownInItsDesignState)
{
    driver::startProgram();
    frmSetup &setup = form<frmSetup>();
    EXPECT_TRUE(setup.isVisible());
    EXPECT_EQ(setup.windowTitle(), QStringLiteral("Kaskorn Flumox"));
    EXPECT_EQ(setup.geometry().size(), QSize(683, 519));
    EXPECT_EQ(setup.picPlayers.picture().source(), QStringLiteral(":/builtin/players.bmp"));
    EXPECT_EQ(setup.picStart.picture().source(), QStringLiteral(":/builtin/start.bmp"));
    EXPECT_EQ(setup.picQuit.picture().source(), QStringLiteral(":/builtin/quit80.bmp"));
    EXPECT_EQ(setup.Picture1.picture().source(), QStringLiteral(":/builtin/title.bmp"));
    EXPECT_FALSE(setup.picStart.isVisible());
    EXPECT_EQ(setup.lblAbout.foreColor(), kBlue);
    EXPECT_EQ(FlashStep, 0);
    // Picture paths start from the directory the process runs in, so the graphics folder has to be
    // found there.
    EXPECT_EQ(GamePath, toolkit::FilePath(QDir::currentPath()));

    expectLayout(setup, {
        {"picPlayers", &setup.picPlayers, QRect(48, 424, 73, 73), true},
        {"picStart", &setup.picStart, QRect(280, 416, 80, 80), false},
        {"picQuit", &setup.picQuit, QRect(544, 416, 80, 80), true},
        {"Picture1", &setup.Picture1, QRect(24, -40, 639, 479), true},
        {"lblAbout", &setup.lblAbout, QRect(280, 448, 73, 25), true, QStringLiteral("About"), kBlue, Qt::AlignHCenter},
    });
    // The buttons reach into the bottom of the title picture and lie in front of it.
    EXPECT_EQ(setup.childAt(QPoint(50, 430)), &setup.picPlayers);
    // The title picture covers y from -40 to 438, and the buttons start at 416 or 424, so a point
    // at y = 430 lies in both and shows which is in front.
    EXPECT_EQ(setup.childAt(QPoint(600, 430)), &setup.picQuit);
    // This point is inside the start button's box, x 280 to 359 and y 416 to 495, but childAt()
    // passes over hidden controls, so the picture behind answers. The About label begins lower, at
    // 448.
    EXPECT_EQ(setup.childAt(QPoint(300, 430)), &setup.Picture1);
}

TEST(Opening, theBoardWindowExistsHiddenWithANewGame)
{
    driver::startProgram();
    // The start window's Load has created the board window already.
    bool exists = false;
    // The window is searched for among Qt's widgets before form<frmBoard>() is first called here,
    // so that the call cannot be what brings it into being.
    for (QWidget *window : QApplication::topLevelWidgets())
        exists = exists || dynamic_cast<frmBoard *>(window) != nullptr;
    EXPECT_TRUE(exists);

    frmBoard &board = form<frmBoard>();
    EXPECT_FALSE(board.isVisible());
    EXPECT_EQ(board.windowTitle(), QStringLiteral("Kaskorn Flumox"));
    EXPECT_EQ(board.geometry().size(), QSize(661, 245));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    EXPECT_EQ(board.minimumSize(), QSize(661, 245));
    EXPECT_EQ(board.maximumSize(), QSize(661, 245));

    for (int i = 0; i < rules::kSquares; ++i)
        EXPECT_EQ(driver::squareShows(i), picturePath("\\graphics\\black.bmp")) << "square " << i;
    EXPECT_EQ(board.picTurn.picture().source(), picturePath("\\graphics\\redbl.bmp"));
    EXPECT_EQ(board.picQuit.picture().source(), QStringLiteral(":/builtin/quit70.bmp"));

    // One is the value before any choice; the first click on the players button takes it to 2.
    EXPECT_EQ(NumPlayers, 1);
    EXPECT_EQ(Turn, 1);
    EXPECT_EQ(Board, rules::Cells{});
    for (rules::Player p = 1; p <= 4; ++p)
        EXPECT_FALSE(IsOut[p]) << "player " << p;
    EXPECT_EQ(OutCount, 0);

    const QString zero = QStringLiteral("0");
    std::vector<Placed> controls = {
        {"picQuit", &board.picQuit, QRect(584, 168, 70, 70), true},
        {"picTurn", &board.picTurn, QRect(608, 8, 41, 41), true},
        {"lblGreenScore", &board.lblGreenScore, QRect(608, 136, 41, 25), true, zero, kBoardGreen, Qt::AlignHCenter},
        {"lblYellowScore", &board.lblYellowScore, QRect(608, 112, 41, 25), true, zero, kYellow, Qt::AlignHCenter},
        {"lblBlueScore", &board.lblBlueScore, QRect(608, 88, 41, 25), true, zero, kBlue, Qt::AlignHCenter},
        {"lblRedScore", &board.lblRedScore, QRect(608, 64, 41, 25), true, zero, kRed, Qt::AlignHCenter},
        {"Label4", &board.Label4, QRect(536, 112, 63, 24), true, QStringLiteral("Yellow:"), kYellow, Qt::AlignRight},
        {"Label5", &board.Label5, QRect(536, 136, 63, 24), true, QStringLiteral("Green:"), kBoardGreen, Qt::AlignRight},
        {"Label3", &board.Label3, QRect(552, 88, 46, 24), true, QStringLiteral("Blue:"), kBlue, Qt::AlignRight},
        {"Label2", &board.Label2, QRect(552, 64, 45, 24), true, QStringLiteral("Red:"), kRed, Qt::AlignRight},
        {"Label1", &board.Label1, QRect(496, 16, 105, 25), true, QStringLiteral("Next Player:"), QColor(192, 255, 255),
         Qt::AlignLeft},
    };
    // These strings own the text that the rows point to. The vector is filled completely before
    // any c_str() is taken, because growing it later could move the strings and leave the pointers
    // dangling.
    const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (int i = 0; i < rules::kSquares; ++i)
            n.push_back("Grid(" + std::to_string(i) + ")");
        return n;
    }();
    // Ten squares to a row, 40 pixels apart but 41 wide, so neighbours share a one-pixel edge.
    // Square 49 is in column 9 of row 4, at 48 + 360 = 408 and 24 + 160 = 184. The middles stay
    // clear of the shared edges, so the covering check still finds the right square.
    for (int i = 0; i < rules::kSquares; ++i)
        controls.push_back({names[std::size_t(i)].c_str(), &board.Grid[i],
                            QRect(48 + 40 * (i % 10), 24 + 40 * (i / 10), 41, 41), true});
    expectLayout(board, controls);
}

TEST(PlayersButton, stepsTwoThreeFourTwoAndRevealsTheStartButton)
{
    driver::startProgram();
    frmSetup &setup = form<frmSetup>();
    struct Row {
        std::int16_t players;
        const char *picture;
    };
    // Five clicks are enough to pass the wrap from 4 back to 2, which skips the opening value 1,
    // and to see the count go on from there.
    const std::vector<Row> clicks = {
        {2, "\\graphics\\twoPlay.bmp"}, {3, "\\graphics\\threeP.bmp"}, {4, "\\graphics\\fourP.bmp"},
        {2, "\\graphics\\twoPlay.bmp"}, {3, "\\graphics\\threeP.bmp"},
    };
    EXPECT_FALSE(setup.picStart.isVisible());
    int n = 0;
    for (const Row &row : clicks) {
        SCOPED_TRACE(testing::Message() << "click " << ++n);
        driver::click(setup.picPlayers);
        EXPECT_EQ(NumPlayers, row.players);
        EXPECT_EQ(setup.picPlayers.picture().source(), picturePath(row.picture));
        // The players button keeps its box; the start button takes its picture's size.
        EXPECT_EQ(setup.picPlayers.geometry(), QRect(48, 424, 73, 73));
        EXPECT_TRUE(setup.picStart.isVisible());
        EXPECT_EQ(setup.picStart.geometry(), QRect(280, 416, 80, 80));
        EXPECT_TRUE(setup.isVisible());
    }
}

TEST(AboutLabel, beforePlayersAreChosenAClickThereOpensTheAboutWindow)
{
    driver::startProgram();
    frmSetup &setup = form<frmSetup>();
    const QPoint about = setup.lblAbout.geometry().center();
    EXPECT_EQ(setup.childAt(about), &setup.lblAbout);
    clickAt(setup, about);
    // The click's effects, among them the focus that sets the credits moving, arrive as events, so
    // the queue is run before anything is checked.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(setup.isVisible());
    EXPECT_TRUE(form<frmAboutMe>().isVisible());
    EXPECT_FALSE(form<frmBoard>().isVisible());
    // The credits slid in when the About window took the focus.
    EXPECT_EQ(form<frmAboutMe>().lastWaitCount(), 23 * 50000);
    EXPECT_EQ(form<frmAboutMe>().lblName.top(), 2);
}

TEST(StartButton, coversTheAboutLabelSoAClickThereStartsTheGame)
{
    driver::startProgram();
    frmSetup &setup = form<frmSetup>();
    driver::click(setup.picPlayers);
    // The label's middle is (316, 460), which falls inside the start button's box of x 280 to 359
    // and y 416 to 495. Choosing players has made that button visible, so the same point now
    // belongs to it.
    const QPoint about = setup.lblAbout.geometry().center();
    EXPECT_EQ(setup.childAt(about), &setup.picStart);
    clickAt(setup, about);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form<frmBoard>().isVisible());
    EXPECT_FALSE(setup.isVisible());
    // Asked by title rather than through form<frmAboutMe>(), so the check does not itself touch
    // the About window.
    EXPECT_FALSE(windowTitled(QStringLiteral("About The Game")));

    // The game is on: the first square clicked is Red's, and Blue is next.
    driver::clickSquare(5);
    EXPECT_EQ(Board[5], 1);
    EXPECT_EQ(Turn, 2);
    EXPECT_EQ(driver::squareShows(5), picturePath("\\graphics\\red1.bmp"));
}

class HiddenRows : public testing::TestWithParam<int> {};

TEST_P(HiddenRows, theStartButtonHidesTheRowsOfColoursNotInPlay)
{
    const int players = GetParam();
    driver::startProgram();
    driver::startGame(players);
    frmBoard &board = form<frmBoard>();
    // A child of a hidden window is not visible either, so without this stop every row below
    // expected to be shown would fail for the wrong reason.
    ASSERT_TRUE(board.isVisible());
    EXPECT_EQ(NumPlayers, players);
    struct Row {
        const char *name;
        QWidget *control;
        bool shown;
    };
    // Red and Blue are in every game; Yellow's label and total need at least three players, and
    // Green's need four.
    const std::vector<Row> rows = {
        {"Label1", &board.Label1, true},
        {"Label2", &board.Label2, true},
        {"lblRedScore", &board.lblRedScore, true},
        {"Label3", &board.Label3, true},
        {"lblBlueScore", &board.lblBlueScore, true},
        {"Label4", &board.Label4, players >= 3},
        {"lblYellowScore", &board.lblYellowScore, players >= 3},
        {"Label5", &board.Label5, players == 4},
        {"lblGreenScore", &board.lblGreenScore, players == 4},
        {"picTurn", &board.picTurn, true},
        {"picQuit", &board.picQuit, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.control->isVisible(), row.shown);
    }
    // The rows left keep their places, leaving a gap in the panel.
    EXPECT_EQ(board.lblBlueScore.geometry(), QRect(608, 88, 41, 25));
    EXPECT_EQ(board.picQuit.geometry(), QRect(584, 168, 70, 70));
}

// One player is left out because the start button appears only after a click on the players
// button, and that click already gives 2.
INSTANTIATE_TEST_SUITE_P(Players, HiddenRows, testing::Values(2, 3, 4));

TEST(Flashing, theAboutLabelIsBlueUntilTheFirstTickThenRedBlueYellowGreen)
{
    driver::startProgram();
    frmSetup &setup = form<frmSetup>();
    // With the clock stopped, the only ticks are those the test gives by hand, so the sequence
    // does not depend on timing.
    EXPECT_FALSE(TimerAccess::clock(setup.Timer1).isActive());
    EXPECT_EQ(FlashStep, 0);
    EXPECT_EQ(setup.lblAbout.foreColor(), kBlue);
    struct Row {
        std::int16_t step;
        QColor colour;
    };
    // After step 4 comes 1, not 0: zero exists only before the first tick, when the label has its
    // opening blue.
    const std::vector<Row> ticks = {{1, kRed}, {2, kBlue}, {3, kYellow}, {4, kGreen}, {1, kRed}, {2, kBlue}};
    int n = 0;
    for (const Row &row : ticks) {
        SCOPED_TRACE(testing::Message() << "tick " << ++n);
        TimerAccess::tick(setup.Timer1);
        EXPECT_EQ(FlashStep, row.step);
        EXPECT_EQ(setup.lblAbout.foreColor(), row.colour);
        // What is drawn follows the colour.
        EXPECT_EQ(setup.lblAbout.palette().color(QPalette::WindowText), row.colour);
    }
}

TEST(Flashing, theRunningTimerGoesOnWhileTheStartWindowIsHidden)
{
    // The window is shown directly here instead of through startProgram(), after which the timer's
    // clock is not running, as the test above checks.
    frmSetup &setup = form<frmSetup>();
    setup.Show();
    EXPECT_EQ(TimerAccess::clock(setup.Timer1).interval(), 500);
    driver::startGame(2);
    ASSERT_FALSE(setup.isVisible());
    // qWait() keeps the event loop going, so the timer can fire. At 500 ms, two ticks fit into
    // 1300 ms, but only one is demanded, which leaves room for a slow machine.
    QTest::qWait(1300);
    EXPECT_GE(FlashStep, 1);
    const QColor colours[] = {kRed, kBlue, kYellow, kGreen};
    // Steps 1 to 4 map to entries 0 to 3. The colour is looked up from the step reached, so the
    // number of ticks that got through does not matter.
    EXPECT_EQ(setup.lblAbout.foreColor(), colours[FlashStep - 1]);
}

// Change gives each occupied square the picture of its code, read afresh
// from the folder GamePath names; here that is a copy of the graphics, so a
// square left alone still names the build's black.bmp.
TEST(Change, givesEveryOccupiedSquareThePictureOfItsCodeAndLeavesTheOthers)
{
    driver::startProgram();
    frmBoard &board = form<frmBoard>();
    // Kept because GamePath is about to change, while squares that Change leaves alone still name
    // a picture in this first folder.
    const toolkit::FilePath startPath = GamePath;

    // The folder and its files are deleted when this object goes out of scope, so everything that
    // reads the copy has to happen within the test.
    QTemporaryDir copy;
    QDir(copy.path()).mkdir(QStringLiteral("graphics"));
    const QString startGraphics = startPath.toString() + QStringLiteral("/graphics/");
    for (const QString &name : QDir(startGraphics).entryList(QDir::Files))
        QFile::copy(startGraphics + name, copy.path() + QStringLiteral("/graphics/") + name);
    GamePath = toolkit::FilePath(copy.path());

    // The first two rows hold every code from 1 to 16, along with empty squares. Square 33 has
    // code 3 for the critical step further down, and squares 0 and 39 both have code 1 for the
    // check that pictures are read again.
    Board = boards::boardFromRows({
        " 1  2  3  5  6  7  9 10 11 13",
        "14 15  .  4  8 12 16  .  .  .",
        " .  .  .  .  .  .  .  .  .  .",
        " .  .  .  3  3  .  .  .  .  1",
        " .  .  .  .  .  .  .  .  . 15",
    });
    const rules::Cells before = Board;
    board.Change();
    // Change only draws from the board; it must not alter a code.
    EXPECT_EQ(Board, before);
    for (int i = 0; i < rules::kSquares; ++i) {
        const rules::Code c = Board[std::size_t(i)];
        // Empty and critical squares are both passed over by Change, so they still show the black
        // picture they were given at the start.
        const bool occupied = c != 0 && !rules::isCritical(c);
        const QString expected = occupied ? driver::pictureOfCode(c) : (startPath + "\\graphics\\black.bmp").toString();
        EXPECT_EQ(driver::squareShows(i), expected) << "square " << i << ", code " << c;
    }
    // Two paths written out in full, so that the test does not rest on driver::pictureOfCode()
    // alone.
    EXPECT_EQ(driver::squareShows(0), copy.path() + QStringLiteral("/graphics/red1.bmp"));
    EXPECT_EQ(driver::squareShows(49), copy.path() + QStringLiteral("/graphics/green3.bmp"));
    // Nothing but the squares changes.
    EXPECT_EQ(board.picTurn.picture().source(), (startPath + "\\graphics\\redbl.bmp").toString());
    EXPECT_EQ(board.lblRedScore.caption(), QStringLiteral("0"));

    // A square gone critical keeps its picture; one whose code has not
    // changed is given its picture again, read from the file as it is now.
    const QString red1 = copy.path() + QStringLiteral("/graphics/red1.bmp");
    // QFile::copy() does not overwrite an existing file, so the old picture has to be removed
    // first. Blue's image under Red's name makes a fresh read distinguishable from a kept one.
    QFile::remove(red1);
    QFile::copy(copy.path() + QStringLiteral("/graphics/blue1.bmp"), red1);
    // One more than the 3 it had, which makes the square critical; it goes on showing red3.bmp
    // from the first call.
    Board[33] = 4;
    board.Change();
    EXPECT_EQ(driver::squareShows(33), copy.path() + QStringLiteral("/graphics/red3.bmp"));
    EXPECT_EQ(driver::squareShows(0), copy.path() + QStringLiteral("/graphics/red1.bmp"));
    // The path of red1.bmp is the same before and after, so the source cannot show that the file
    // was read again. Only the pixels can.
    const QImage blue1(copy.path() + QStringLiteral("/graphics/blue1.bmp"));
    for (int i : {0, 39}) {
        SCOPED_TRACE(i);
        // QImage's comparison fails when the formats differ, so both sides are converted to one
        // format and only the content counts.
        EXPECT_EQ(board.Grid[i].picture().image().convertToFormat(QImage::Format_RGB32),
                  blue1.convertToFormat(QImage::Format_RGB32));
    }
}

TEST(QuitDeathTest, everyQuitButtonEndsTheProgramWithStatusZero)
{
    // In this style each EXPECT_EXIT starts the test program anew and runs this test up to that
    // statement in the child process. The child builds its own windows by the same steps, and only
    // the child ends, so the parent can go on to the next quit button.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    driver::startProgram();
    frmSetup &setup = form<frmSetup>();
    frmBoard &board = form<frmBoard>();
    EXPECT_EXIT(driver::click(setup.picQuit), testing::ExitedWithCode(0), "") << "start window, choosing";
    driver::click(setup.picPlayers);
    EXPECT_EXIT(driver::click(setup.picQuit), testing::ExitedWithCode(0), "") << "start window, chosen";
    // From here the start window has given way to the board window, so the remaining checks use
    // the board's own quit button.
    driver::click(setup.picStart);
    ASSERT_TRUE(board.isVisible());
    EXPECT_EXIT(driver::click(board.picQuit), testing::ExitedWithCode(0), "") << "board window";
    // Red on square 0, then Blue clicks it: the refusal is up.
    driver::clickSquare(0);
    driver::clickSquare(0);
    // Makes sure that the message window really is up, since otherwise the last check would only
    // repeat the one before the refusal.
    ASSERT_TRUE(form<frmInfo>().isVisible());
    EXPECT_EXIT(driver::click(board.picQuit), testing::ExitedWithCode(0), "") << "board window, message shown";
}
