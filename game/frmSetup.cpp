// The start window and the new game.
#include "game/frmSetup.h"

#include "game/state/Module1.h"
#include "game/state/flashing.h"
#include "game/frmBoard.h"
#include "game/pictures.h"
#include "screens/frmAboutMe.h"
#include "toolkit/Program.h"

using namespace Module1;
using toolkit::form;

namespace {

toolkit::PictureBoxDesign button(QRect geometry, toolkit::Sizing sizing = toolkit::Sizing::Keep, bool visible = true)
{
    return {.geometry = geometry, .background = Qt::black, .sizing = sizing, .visible = visible};
}

} // namespace

// The start button begins hidden and appears once a number of players has been picked. The About
// label's rectangle lies inside the start button's design rectangle: y 448 to 473 within 416 to
// 496.
frmSetup::frmSetup()
    : Form({.name = QStringLiteral("frmSetup"), .caption = QStringLiteral("Kaskorn Flumox"),
            .client = QRect(4, 23, 683, 519)})
    , picPlayers(*this, button(QRect(48, 424, 73, 73)))
    , Timer1(*this, std::chrono::milliseconds(500))
    , picStart(*this, button(QRect(280, 416, 80, 80), toolkit::Sizing::ToPicture, false))
    , picQuit(*this, button(QRect(544, 416, 80, 80)))
    , Picture1(*this, button(QRect(24, -40, 639, 479)))
    , lblAbout(*this, {.geometry = QRect(280, 448, 73, 25), .caption = QStringLiteral("About"),
                       .foreColor = QColor(0, 0, 255), .points = 15.75, .alignment = Qt::AlignHCenter})
{
    picPlayers.setPicture(toolkit::builtinPicture(QStringLiteral(":/builtin/players.bmp")));
    picStart.setPicture(toolkit::builtinPicture(QStringLiteral(":/builtin/start.bmp")));
    picQuit.setPicture(toolkit::builtinPicture(QStringLiteral(":/builtin/quit80.bmp")));
    Picture1.setPicture(toolkit::builtinPicture(QStringLiteral(":/builtin/title.bmp")));

    lblAbout.onClick([this] { lblAbout_Click(); });
    picPlayers.onClick([this] { picPlayers_Click(); });
    picQuit.onClick([this] { picQuit_Click(); });
    picStart.onClick([this] { picStart_Click(); });
    Timer1.onTick([this] { Timer1_Timer(); });
}

void frmSetup::Load()
{
    // One is not a playable choice but the value before the first choice, so that the first click
    // on picPlayers gives two.
    NumPlayers = 1;
    GamePath = toolkit::currentDirectory();
    Turn = 1;
    // This first touch of the board window creates it, hidden.
    form<frmBoard>().picTurn.setPicture(LoadGamePicture(rules::indicatorPicture(1)));
    for (auto &code : Board)
        code = 0;
    // The empty picture is set here for each square because frmBoard::Change skips empty squares
    // and would never draw it.
    for (int i = 0; i < rules::kSquares; ++i)
        form<frmBoard>().Grid[i].setPicture(LoadGamePicture(rules::emptySquarePicture()));
    // frmBoard::checkOut only ever sets these marks, so a new game has to clear them.
    IsOut.fill(false);
    OutCount = 0;
    frmBoard &board = form<frmBoard>();
    for (toolkit::Label *total : {&board.lblRedScore, &board.lblBlueScore, &board.lblYellowScore, &board.lblGreenScore})
        total->setCaption(QStringLiteral("0"));
}

void frmSetup::lblAbout_Click()
{
    // The other window is shown before this one hides, so the player is not left without a window
    // in between.
    form<frmAboutMe>().Show();
    form<frmSetup>().Hide();
}

void frmSetup::picPlayers_Click()
{
    // The count runs 1, 2, 3, 4 and then back to 2, never to 1, so the default case below stands
    // for four players.
    if (NumPlayers >= 4)
        NumPlayers = 2;
    else
        NumPlayers = std::int16_t(NumPlayers + 1);
    switch (NumPlayers) {
    case 2: picPlayers.setPicture(LoadGamePicture("\\graphics\\twoPlay.bmp")); break;
    case 3: picPlayers.setPicture(LoadGamePicture("\\graphics\\threeP.bmp")); break;
    default: picPlayers.setPicture(LoadGamePicture("\\graphics\\fourP.bmp")); break;
    }
    // Start becomes available only now, which means picStart_Click finds NumPlayers between 2 and
    // 4.
    picStart.setVisible(true);
}

void frmSetup::picQuit_Click()
{
    toolkit::endProgram();
}

void frmSetup::picStart_Click()
{
    frmBoard &board = form<frmBoard>();
    board.Show();
    Hide();
    // The rows of the colours not in play go, in this order.
    if (NumPlayers == 2) {
        board.Label4.setVisible(false);
        board.lblYellowScore.setVisible(false);
    }
    // Two players pass this test as well as the one above and lose both the yellow and green rows;
    // three lose only green, and four keep everything. The rows are hidden only on the panel:
    // checkOut still tests all four colours.
    if (NumPlayers <= 3) {
        board.Label5.setVisible(false);
        board.lblGreenScore.setVisible(false);
    }
}

// Runs at the timer's 500 ms interval. The handler holds no step of its own: advanceFlashStep
// moves the sequence on and returns the colour to show, so an extra call elsewhere would skip a
// colour here.
void frmSetup::Timer1_Timer()
{
    lblAbout.setForeColor(advanceFlashStep());
}
