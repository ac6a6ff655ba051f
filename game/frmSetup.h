// The start window: the title, the players button that chooses two, three
// or four players, the start and quit buttons, and the flashing About label.
// Its Load sets up the new game and the board window behind it.
#pragma once

#include "toolkit/Controls.h"
#include "toolkit/Form.h"

class frmSetup : public toolkit::Form {
public:
    frmSetup();

    toolkit::PictureBox picPlayers;
    toolkit::Timer Timer1;
    toolkit::PictureBox picStart;
    toolkit::PictureBox picQuit;
    toolkit::PictureBox Picture1;
    toolkit::Label lblAbout;

protected:
    void Load() override;

private:
    void lblAbout_Click();
    void picPlayers_Click();
    void picQuit_Click();
    void picStart_Click();
    void Timer1_Timer();
};
