// The board window: fifty squares, the score panel and the next-player
// indicator. Its procedures resolve a cascade (Check), put the settled board
// on the squares (Change), keep the totals (DoScore), mark colours out
// (checkOut) and announce the winner (winner); a click on a square carries
// out one move.
#pragma once

#include "toolkit/Controls.h"
#include "toolkit/Form.h"

#include <cstdint>

class frmBoard : public toolkit::Form {
public:
    frmBoard();

    void Check();
    void Change();
    void DoScore();
    void checkOut();
    void winner();

    toolkit::PictureBox picQuit;
    toolkit::PictureBox picTurn;
    toolkit::ControlArray<toolkit::PictureBox, 50> Grid;
    toolkit::Label lblGreenScore;
    toolkit::Label lblYellowScore;
    toolkit::Label lblBlueScore;
    toolkit::Label lblRedScore;
    toolkit::Label Label4;
    toolkit::Label Label5;
    toolkit::Label Label3;
    toolkit::Label Label2;
    toolkit::Label Label1;

private:
    void Grid_Click(std::int16_t Index);
    void picQuit_Click();
};
