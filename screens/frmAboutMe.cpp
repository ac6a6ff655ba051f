// The About window: its load, the slide of the credit lines, "Close",
// "Rules" and the flashing of its two labels.
#include "screens/frmAboutMe.h"

#include "game/state/Module1.h"
#include "game/state/flashing.h"
#include "screens/frmRules.h"
#include "toolkit/Program.h"

using toolkit::form;

namespace {

// The step count fixes where the slide ends: 23 steps take lblName from top 232 to 2, lblEmail
// from left 528 to 68 and lblCopy from left -232 to 136.
constexpr int kSlideSteps = 23;
constexpr int kWaitPerStep = 50000;

toolkit::LabelDesign aboutLabel(QRect geometry, const char *caption, QColor color, double points = 15.75)
{
    return {.geometry = geometry, .caption = QString::fromUtf8(caption), .foreColor = color, .points = points,
            .alignment = Qt::AlignHCenter};
}

const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 255, 0);

} // namespace

frmAboutMe::frmAboutMe()
    : Form({.name = QStringLiteral("frmAboutMe"), .caption = QStringLiteral("About The Game"),
            .client = QRect(4, 23, 556, 261), .movable = false})
    , Timer1(*this, std::chrono::milliseconds(500))
    , Label1(*this, aboutLabel(QRect(0, 224, 73, 25), "Rules", kBlue))
    , lblBack(*this, aboutLabel(QRect(480, 224, 73, 25), "Close", kBlue))
    , lblText2(*this, aboutLabel(QRect(128, 168, 289, 49),
                                 "The team wrote it while studying for their diplomas in computing.", kGreen,
                                 9.75))
    , lblText(*this, aboutLabel(QRect(128, 64, 289, 97),
                                "Kaskorn Flumox began as a pencil game on squared paper: each player drew dots in "
                                "their own colour, and a square that grew too full burst into its neighbours. The "
                                "team brought it to the screen for two to four players.",
                                kGreen, 9.75))
    , lblCopy(*this, aboutLabel(QRect(-232, 224, 265, 25), "\u00a9 2026 The Flumox Team", QColor(255, 255, 0)))
    , lblEmail(*this, aboutLabel(QRect(528, 32, 417, 25), "Write to flumox@kaskorn.example", kBlue))
    , lblName(*this, aboutLabel(QRect(152, 232, 249, 25), "By the Flumox Team", QColor(255, 0, 0)))
{
    Label1.onClick([this] { Label1_Click(); });
    lblBack.onClick([this] { lblBack_Click(); });
    Timer1.onTick([this] { Timer1_Timer(); });
}

void frmAboutMe::Load()
{
    // Both paragraphs stay hidden until GotFocus ends the slide. GotFocus does not hide them
    // itself, so a slide without a fresh Load runs with them in view.
    lblText.setVisible(false);
    lblText2.setVisible(false);
    lblName.setTop(232);
    // The phase is shared, so this also resets it for the other flashing labels. The next advance
    // goes from 1 to 2, which is blue.
    Module1::FlashStep = 1;
}

void frmAboutMe::GotFocus()
{
    // The loop moves the labels by relative steps from wherever they stand, so without this reset
    // a second slide would carry lblName from 2 to -228.
    lblEmail.setLeft(528);
    lblEmail.setTop(32);
    lblName.setLeft(152);
    lblName.setTop(232);
    lblCopy.setLeft(-232);
    lblCopy.setTop(224);
    // The slide's pace is the work of this wait alone. The counter is
    // volatile so that every addition really happens, at any optimisation.
    volatile std::int32_t wait = 0;
    for (int step = 1; step <= kSlideSteps; ++step) {
        lblName.setTop(lblName.top() - 10);
        lblEmail.setLeft(lblEmail.left() - 20);
        lblCopy.setLeft(lblCopy.left() + 16);
        for (int i = 0; i < kWaitPerStep; ++i)
            wait = wait + 1;
        // The loop keeps control until the slide is over, so each step asks for its own redraw
        // instead of waiting for the event loop.
        Refresh();
    }
    m_lastWaitCount = wait;
    lblText.setVisible(true);
    lblText2.setVisible(true);
}

void frmAboutMe::Label1_Click()
{
    Hide();
    form<frmRules>().Show();
}

void frmAboutMe::lblBack_Click()
{
    Hide();
    toolkit::formNamed(u"frmSetup").Show();
}

void frmAboutMe::Timer1_Timer()
{
    // Advance once and use the colour twice: a second call would give the two labels different
    // colours and move the phase two steps per tick.
    const QColor colour = advanceFlashStep();
    lblBack.setForeColor(colour);
    Label1.setForeColor(colour);
}
