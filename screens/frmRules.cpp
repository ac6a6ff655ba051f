// The Rules window and its way back to the start window.
#include "screens/frmRules.h"

#include "game/state/flashing.h"
#include "toolkit/Program.h"

namespace {

// Adjacent literals join with nothing between them, so each line but the last must end in a space.
// The text is plain ASCII, which is why fromLatin1 can read it; a character outside Latin-1 would
// need fromUtf8.
const char *const kRulesText =
    "The game is simple, choose the number of players and press start. You will then be on the playing screen. "
    "The aim is to have your colour in every square on the board, this is acheived by clicking the mouse on a "
    "square and having a counter of your colour appear there. It will only be a single counter at first but you "
    "can go to two and three counters. You can only place counters on a square that is empty or already of your "
    "colour. Your opponents are also trying to do the same though so you have to clear them from the board, this "
    "is done by placing a counter on a square that already has three on it. Your counters will then react and "
    "explode, taking out counters on surrounding squares. If you have counters of your own on these squares they "
    "will have one additional counter placed on them from the explosion. If your square already had three then a "
    "kaskorn flumox will take place and that square will explode itself, and so on.";

// The three examples share one row and differ only in left: 152, 224 and 296, so squares 41 wide
// stand 31 apart. The row fits between lblRules, which ends at 241, and lblBack, which starts at
// 312.
toolkit::PictureBoxDesign example(int left)
{
    return {.geometry = QRect(left, 256, 41, 41), .background = Qt::black};
}

} // namespace

frmRules::frmRules()
    : Form({.name = QStringLiteral("frmRules"), .caption = QStringLiteral("Rules"), .client = QRect(4, 23, 496, 347),
            .minMaxAllowed = true})
    , Timer1(*this, std::chrono::milliseconds(500))
    , Picture3(*this, example(296))
    , Picture2(*this, example(224))
    , Picture1(*this, example(152))
    , lblBack(*this, {.geometry = QRect(176, 312, 145, 25), .caption = QStringLiteral("Back To Game"),
                      .foreColor = QColor(255, 0, 0), .points = 14.25, .alignment = Qt::AlignHCenter})
    , lblRules(*this, {.geometry = QRect(40, 24, 425, 217), .caption = QString::fromLatin1(kRulesText),
                       .foreColor = QColor(255, 0, 0), .points = 9.75, .alignment = Qt::AlignHCenter})
{
    // The ":/" prefix is a Qt resource path, so these pictures do not depend on GamePath as those
    // from LoadGamePicture do.
    Picture3.setPicture(toolkit::builtinPicture(QStringLiteral(":/builtin/rules3.bmp")));
    Picture2.setPicture(toolkit::builtinPicture(QStringLiteral(":/builtin/rules2.bmp")));
    Picture1.setPicture(toolkit::builtinPicture(QStringLiteral(":/builtin/rules1.bmp")));
    lblBack.onClick([this] { lblBack_Click(); });
    Timer1.onTick([this] { Timer1_Timer(); });
}

// The way back is fixed: it leads to the start window even when the About window opened this one.
void frmRules::lblBack_Click()
{
    Hide();
    toolkit::formNamed(u"frmSetup").Show();
}

// The colour follows the shared phase, not this label's last colour: with FlashStep at 3, the next
// tick shows green.
void frmRules::Timer1_Timer()
{
    lblBack.setForeColor(advanceFlashStep());
}
