// The message window's two buttons: OK hides it, quit ends the program.
#include "game/frmInfo.h"

#include "toolkit/Program.h"

namespace {

// Both buttons get this same rectangle, so just one of them should be visible at a time. The
// window starts with OK showing, and frmBoard::winner makes the swap.
toolkit::PictureBoxDesign button(bool visible)
{
    return {.geometry = QRect(248, 8, 41, 41), .background = Qt::black, .visible = visible};
}

} // namespace

// The caption "lblInfo" is a placeholder; frmBoard sets the text before it shows the window.
frmInfo::frmInfo()
    : Form({.name = QStringLiteral("frmInfo"), .caption = QStringLiteral("For Your Information..."),
            .client = QRect(174, 111, 323, 58)})
    , picQuit(*this, button(false))
    , picOK(*this, button(true))
    , lblInfo(*this, {.geometry = QRect(8, 16, 233, 25), .caption = QStringLiteral("lblInfo"),
                      .foreColor = QColor(255, 255, 255), .fontFamily = QStringLiteral("MS Sans Serif"),
                      .points = 13.5, .alignment = Qt::AlignHCenter})
{
    picQuit.setPicture(toolkit::builtinPicture(QStringLiteral(":/builtin/quit41.bmp")));
    picOK.setPicture(toolkit::builtinPicture(QStringLiteral(":/builtin/ok41.bmp")));
    picOK.onClick([this] { picOK_Click(); });
    picQuit.onClick([this] { picQuit_Click(); });
}

// The window is only hidden, so the next message reuses it through form<frmInfo>().
void frmInfo::picOK_Click()
{
    Hide();
}

void frmInfo::picQuit_Click()
{
    toolkit::endProgram();
}
