// The Rules window: the rules of play, three example squares and the
// flashing "Back To Game" label that leads to the start window.
#pragma once

#include "toolkit/Controls.h"
#include "toolkit/Form.h"

class frmRules : public toolkit::Form {
public:
    frmRules();

    toolkit::Timer Timer1;
    toolkit::PictureBox Picture3;
    toolkit::PictureBox Picture2;
    toolkit::PictureBox Picture1;
    toolkit::Label lblBack;
    toolkit::Label lblRules;

private:
    void lblBack_Click();
    void Timer1_Timer();
};
