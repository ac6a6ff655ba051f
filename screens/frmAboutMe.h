// The About window: three credit lines slide into place each time it is
// shown, a paragraph on where the game came from, and the flashing "Rules"
// and "Close" labels that lead on.
#pragma once

#include "toolkit/Controls.h"
#include "toolkit/Form.h"

#include <cstdint>

class frmAboutMe : public toolkit::Form {
public:
    frmAboutMe();

    toolkit::Timer Timer1;
    toolkit::Label Label1;
    toolkit::Label lblBack;
    toolkit::Label lblText2;
    toolkit::Label lblText;
    toolkit::Label lblCopy;
    toolkit::Label lblEmail;
    toolkit::Label lblName;

    // How many additions the last slide's busy wait made: 23 x 50,000.
    std::int32_t lastWaitCount() const { return m_lastWaitCount; }

protected:
    void Load() override;
    void GotFocus() override;

private:
    void Label1_Click();
    void lblBack_Click();
    void Timer1_Timer();

    std::int32_t m_lastWaitCount = 0;
};
