// The board window and the handling of a move, from the click on a square to
// the next-player indicator.
#include "game/frmBoard.h"

#include "game/state/Module1.h"
#include "game/frmInfo.h"
#include "game/pictures.h"
#include "toolkit/Program.h"

using namespace Module1;
using toolkit::form;

namespace {

// Squares and the quit button show the system window background where no
// picture covers them; the indicator shows the button face.
const QColor kWindowBackground(255, 255, 255);
const QColor kButtonFace(240, 240, 240);
const QColor kGreenCaption(0, 192, 0);

// Squares sit 40 pixels apart but are 41 wide and high, so neighbours share a one-pixel edge
// instead of showing a double line. Column 2 of row 1 lands at x = 48 + 80 = 128, y = 24 + 40 =
// 64.
toolkit::PictureBoxDesign square(int index)
{
    const int column = index % rules::kColumns;
    const int row = index / rules::kColumns;
    return {.geometry = QRect(48 + 40 * column, 24 + 40 * row, 41, 41), .background = kWindowBackground};
}

std::unique_ptr<toolkit::PictureBox> makeSquare(toolkit::Form &window, int index)
{
    return std::make_unique<toolkit::PictureBox>(window, square(index));
}

toolkit::LabelDesign panelLabel(QRect geometry, const char *caption, QColor color, Qt::Alignment alignment)
{
    return {.geometry = geometry, .caption = QString::fromLatin1(caption), .foreColor = color, .points = 14.25,
            .alignment = alignment};
}

// The "999" is only a design caption; frmSetup::Load replaces it with "0", and DoScore writes the
// real total after each click.
toolkit::LabelDesign total(int top, QColor color)
{
    return panelLabel(QRect(608, top, 41, 25), "999", color, Qt::AlignHCenter);
}

} // namespace

frmBoard::frmBoard()
    : Form({.name = QStringLiteral("frmBoard"), .caption = QStringLiteral("Kaskorn Flumox"),
            .client = QRect(3, 22, 661, 245), .border = toolkit::Border::Fixed})
    , picQuit(*this, {.geometry = QRect(584, 168, 70, 70), .background = kWindowBackground})
    , picTurn(*this, {.geometry = QRect(608, 8, 41, 41), .background = kButtonFace, .frame = toolkit::Frame::Sunken})
    , Grid([this](int i) { return makeSquare(*this, i); })
    , lblGreenScore(*this, total(136, kGreenCaption))
    , lblYellowScore(*this, total(112, QColor(255, 255, 0)))
    , lblBlueScore(*this, total(88, QColor(0, 0, 255)))
    , lblRedScore(*this, total(64, QColor(255, 0, 0)))
    , Label4(*this, panelLabel(QRect(536, 112, 63, 24), "Yellow:", QColor(255, 255, 0), Qt::AlignRight))
    , Label5(*this, panelLabel(QRect(536, 136, 63, 24), "Green:", kGreenCaption, Qt::AlignRight))
    , Label3(*this, panelLabel(QRect(552, 88, 46, 24), "Blue:", QColor(0, 0, 255), Qt::AlignRight))
    , Label2(*this, panelLabel(QRect(552, 64, 45, 24), "Red:", QColor(255, 0, 0), Qt::AlignRight))
    , Label1(*this, panelLabel(QRect(496, 16, 105, 25), "Next Player:", QColor(192, 255, 255), Qt::AlignLeft))
{
    picQuit.setPicture(toolkit::builtinPicture(QStringLiteral(":/builtin/quit70.bmp")));
    // One handler serves the whole array, and the index it receives is used unchanged as the index
    // into Board, so Grid and Board must keep the same order.
    Grid.onClick([this](std::int16_t index) { Grid_Click(index); });
    picQuit.onClick([this] { picQuit_Click(); });
}

// Works on Board alone and leaves the pictures stale; Change has to follow to bring the squares
// into line.
void frmBoard::Check()
{
    rules::resolveCascade(Board);
}

void frmBoard::Change()
{
    for (int i = 0; i < rules::kSquares; ++i) {
        // Empty and critical squares have no picture of their own and keep theirs.
        const std::string_view literal = rules::squarePicture(Board[std::size_t(i)]);
        if (!literal.empty())
            Grid[i].setPicture(LoadGamePicture(literal));
    }
}

void frmBoard::DoScore()
{
    // The totals are indexed by player number, from 1 for Red to 4 for Green. They go into shared
    // state as well as the captions because checkOut reads them from there.
    const rules::ByPlayer<std::int16_t> totals = rules::countTotals(Board);
    RedScore = totals[1];
    BlueScore = totals[2];
    YellowScore = totals[3];
    GreenScore = totals[4];
    lblRedScore.setCaption(QString::number(RedScore));
    lblBlueScore.setCaption(QString::number(BlueScore));
    lblYellowScore.setCaption(QString::number(YellowScore));
    lblGreenScore.setCaption(QString::number(GreenScore));
}

// Needs fresh totals, so DoScore must run first. Colours are marked out only on a full board:
// earlier, a total of zero may just mean that the player has not moved yet. Nothing here clears a
// mark once set.
void frmBoard::checkOut()
{
    HasEmpty = false;
    OutCount = 0;
    HasEmpty = rules::anyEmpty(Board);
    if (!HasEmpty) {
        // Every colour is tested, those not in play too: on a full board
        // they have no counters and are out from then on.
        const std::int16_t scores[] = {RedScore, BlueScore, YellowScore, GreenScore};
        toolkit::Label *labels[] = {&lblRedScore, &lblBlueScore, &lblYellowScore, &lblGreenScore};
        for (rules::Player p = 1; p <= rules::kColours; ++p) {
            // Players count from 1 and these arrays from 0, hence p - 1, while IsOut is indexed by
            // the player number itself.
            if (scores[p - 1] == 0) {
                IsOut[p] = true;
                // DoScore has just written "0" here and does so on every click, so "Out" has to be
                // put back each time.
                labels[p - 1]->setCaption(QStringLiteral("Out"));
            }
        }
    }
    // Only the players in the game are counted. With two players, a full board and no blue
    // counters, IsOut is set for 2, 3 and 4, yet OutCount is 1, which equals NumPlayers - 1 and
    // means a win.
    for (rules::Player p = 1; p <= NumPlayers; ++p) {
        if (IsOut[p])
            ++OutCount;
    }
}

// Expects checkOut to have left a single colour not out. The loop covers all four colours, so it
// relies on those not in play having been marked as well.
void frmBoard::winner()
{
    for (rules::Player p = 1; p <= rules::kColours; ++p) {
        if (!IsOut[p]) {
            frmInfo &info = form<frmInfo>();
            info.lblInfo.setCaption(QStringLiteral("%1 Wins!").arg(QLatin1StringView(rules::colourName(p))));
            // Both buttons occupy the same spot, so OK is hidden as quit appears; the win message
            // then offers quitting instead of a return to the board.
            info.picOK.setVisible(false);
            info.picQuit.setVisible(true);
            info.Show();
        }
    }
}

// A refused click leaves Board and Turn alone but still runs the scoring and the indicator update
// below. The at() calls throw if the index lies outside the board.
void frmBoard::Grid_Click(std::int16_t Index)
{
    const rules::Code b = Board.at(std::size_t(Index));
    if (!rules::accepts(b, Turn)) {
        form<frmInfo>().lblInfo.setCaption(QStringLiteral("Not Your Colour"));
        form<frmInfo>().Show();
    } else {
        const rules::Player mover = Turn;
        const rules::Code placed = rules::placedCode(b, mover);
        Board.at(std::size_t(Index)) = placed;
        // A square that has just become critical shows one counter until
        // the cascade has settled.
        const bool critical = rules::isCritical(placed);
        Grid[Index].setPicture(LoadGamePicture(rules::squarePicture(critical ? rules::oneCounter(mover) : placed)));
        // This takes the next player without looking at IsOut, because the cascade may still put
        // somebody out; the skip comes after checkOut.
        Turn = rules::nextPlayer(Turn, NumPlayers);
        if (critical) {
            Check();
            Change();
            Refresh();
        }
    }
    DoScore();
    checkOut();
    if (!HasEmpty) {
        // With four players the game is won when three are out. Otherwise the turn moves past a
        // player who is out, possibly put out by this very move.
        if (OutCount == NumPlayers - 1)
            winner();
        else if (IsOut[Turn])
            Turn = rules::nextNotOut(Turn, NumPlayers, IsOut);
    }
    // Drawn last, so that it shows the player left after any skip.
    picTurn.setPicture(LoadGamePicture(rules::indicatorPicture(Turn)));
}

void frmBoard::picQuit_Click()
{
    toolkit::endProgram();
}
