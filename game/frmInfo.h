// The message window: one line of text and one picture button, OK or quit,
// on the same spot. It is shown without blocking the board.
#pragma once

#include "toolkit/Controls.h"
#include "toolkit/Form.h"

class frmInfo : public toolkit::Form {
public:
    frmInfo();

    toolkit::PictureBox picQuit;
    toolkit::PictureBox picOK;
    toolkit::Label lblInfo;

private:
    void picOK_Click();
    void picQuit_Click();
};
