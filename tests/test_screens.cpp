// The About and Rules windows through a player's clicks: the credit lines'
// slide at every opening, the way there and back to the start window, the
// flashing labels of the three windows sharing one FlashStep, and texts
// that fit the boxes they are drawn in.
#include "GameDriver.h"

#include "game/state/Module1.h"
#include "game/frmBoard.h"
#include "game/frmSetup.h"
#include "screens/frmAboutMe.h"
#include "screens/frmRules.h"
#include "toolkit/Program.h"
#include "toolkit/TestInterface.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using toolkit::testing::TimerAccess;

using toolkit::form;

namespace {

constexpr int kSteps = 23;
constexpr std::int32_t kSlideWork = kSteps * 50000;

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kYellow(255, 255, 0);
const QColor kGreen(0, 255, 0);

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

// Processes events until `done` holds, for at most five seconds.
bool waitFor(const std::function<bool()> &done)
{
    return QTest::qWaitFor(done, 5000);
}

// What the About window held at one of its repaints.
struct Frame {
    float nameLeft, nameTop;
    float emailLeft, emailTop;
    float copyLeft, copyTop;
    bool textShown, text2Shown;
    std::int16_t flashStep;
    QColor close, rules;

    // The step of the slide these positions belong to (0 = start, 23 =
    // end), or -1 when the three lines are not at one step of a slide.
    int step() const
    {
        for (int k = 0; k <= kSteps; ++k) {
            if (nameLeft == 152 && nameTop == 232 - 10 * k && emailLeft == 528 - 20 * k && emailTop == 32 &&
                copyLeft == -232 + 16 * k && copyTop == 224)
                return k;
        }
        return -1;
    }
};

// Watches the About window's update requests. Refresh sends the window one
// at once, inside the slide, and the window is painted in it, so each step
// of a slide leaves one frame here. (On the offscreen platform the window
// is activated before it is exposed, so the painting itself is skipped
// there; the request is what the slide controls.)
class FrameRecorder : public QObject {
public:
    explicit FrameRecorder(frmAboutMe &about)
        : m_about(about)
    {
        about.installEventFilter(this);
    }
    ~FrameRecorder() override { m_about.removeEventFilter(this); }

    const std::vector<Frame> &frames() const { return m_frames; }
    void clear() { m_frames.clear(); }

    // The frames of each complete slide seen: 23 in a row, at steps 1 to
    // 23. Positions in between start and end occur nowhere but in a slide.
    std::vector<std::vector<Frame>> slides() const
    {
        std::vector<std::vector<Frame>> found;
        for (std::size_t i = 0; i + kSteps <= m_frames.size(); ++i) {
            bool run = true;
            for (int k = 1; k <= kSteps && run; ++k)
                run = m_frames[i + std::size_t(k - 1)].step() == k;
            if (run)
                found.emplace_back(m_frames.begin() + std::ptrdiff_t(i), m_frames.begin() + std::ptrdiff_t(i + kSteps));
        }
        return found;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_about && event->type() == QEvent::UpdateRequest) {
            const frmAboutMe &a = m_about;
            m_frames.push_back({a.lblName.left(), a.lblName.top(), a.lblEmail.left(), a.lblEmail.top(),
                                a.lblCopy.left(), a.lblCopy.top(), !a.lblText.isHidden(), !a.lblText2.isHidden(),
                                Module1::FlashStep, a.lblBack.foreColor(), a.Label1.foreColor()});
        }
        return false;
    }

private:
    frmAboutMe &m_about;
    std::vector<Frame> m_frames;
};

void expectEndPositions(const frmAboutMe &about)
{
    EXPECT_EQ(about.lblName.top(), 2);
    EXPECT_EQ(about.lblName.left(), 152);
    EXPECT_EQ(about.lblEmail.left(), 68);
    EXPECT_EQ(about.lblEmail.top(), 32);
    EXPECT_EQ(about.lblCopy.left(), 136);
    EXPECT_EQ(about.lblCopy.top(), 224);
    // The screen follows the positions.
    EXPECT_EQ(about.lblName.pos(), QPoint(152, 2));
    EXPECT_EQ(about.lblEmail.pos(), QPoint(68, 32));
    EXPECT_EQ(about.lblCopy.pos(), QPoint(136, 224));
}

// Which of the game's windows are on the screen.
struct Shown {
    bool setup, about, rules, board;
    bool operator==(const Shown &) const = default;
};

void PrintTo(const Shown &s, std::ostream *os)
{
    *os << "{setup " << s.setup << ", about " << s.about << ", rules " << s.rules << ", board " << s.board << "}";
}

// Only windows that already exist are asked, so that looking creates none.
Shown shownWindows(bool aboutExists, bool rulesExists)
{
    return {form<frmSetup>().isVisible(), aboutExists && form<frmAboutMe>().isVisible(),
            rulesExists && form<frmRules>().isVisible(), form<frmBoard>().isVisible()};
}

// The start window as it was before the players' number was chosen.
void expectStartWindowAsLeft()
{
    frmSetup &setup = form<frmSetup>();
    EXPECT_EQ(Module1::NumPlayers, 1);
    EXPECT_TRUE(setup.picStart.isHidden());
    EXPECT_FALSE(setup.lblAbout.isHidden());
    EXPECT_EQ(setup.picPlayers.picture().source(), QStringLiteral(":/builtin/players.bmp"));
    EXPECT_FALSE(form<frmBoard>().isVisible());
}

// Waits, as a player would between two clicks, until `window` has become
// the active window, and lets the events that came with it be handled: the
// activation, and with it the slide, comes after the click that showed it.
bool settleOn(QWidget &window)
{
    const bool active = waitFor([&] { return QApplication::activeWindow() == &window; });
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    return active;
}

// Clicks the start window's About label, stops the About window's timer as
// soon as the window exists, and waits for the window to come up.
frmAboutMe &openAbout()
{
    driver::click(form<frmSetup>().lblAbout);
    frmAboutMe &about = form<frmAboutMe>();
    driver::stopTimer(about.Timer1);
    EXPECT_TRUE(settleOn(about));
    return about;
}

// The same for the About window's "Rules" label.
frmRules &openRules()
{
    driver::click(form<frmAboutMe>().Label1);
    frmRules &rules = form<frmRules>();
    driver::stopTimer(rules.Timer1);
    EXPECT_TRUE(settleOn(rules));
    return rules;
}

// "Close" or "Back To Game": back to the start window.
void backToStart(toolkit::Label &label)
{
    driver::click(label);
    EXPECT_TRUE(settleOn(form<frmSetup>()));
}

} // namespace

TEST(AboutWindow, FirstOpeningLoadsThenSlidesTheCreditLinesIntoPlace)
{
    driver::startProgram();
    frmSetup &setup = form<frmSetup>();
    // Three ticks of the start window: FlashStep 3 and a yellow About label.
    for (int i = 0; i < 3; ++i)
        TimerAccess::tick(setup.Timer1);
    ASSERT_EQ(Module1::FlashStep, 3);

    driver::click(setup.lblAbout);
    frmAboutMe &about = form<frmAboutMe>();
    driver::stopTimer(about.Timer1);
    FrameRecorder recorder(about);

    // The load ran inside the click, whatever FlashStep held; the slide
    // waits for the activation, which comes after the click.
    EXPECT_EQ(Module1::FlashStep, 1);
    EXPECT_TRUE(about.lblText.isHidden());
    EXPECT_TRUE(about.lblText2.isHidden());
    EXPECT_EQ(about.lblName.top(), 232);
    EXPECT_EQ(about.lblEmail.left(), 528);
    EXPECT_EQ(about.lblCopy.left(), -232);
    EXPECT_EQ(about.lastWaitCount(), 0);
    EXPECT_TRUE(about.isVisible());
    EXPECT_FALSE(setup.isVisible());
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About The Game"));
    EXPECT_EQ(about.size(), QSize(556, 261));

    ASSERT_TRUE(settleOn(about));
    const std::vector<std::vector<Frame>> slides = recorder.slides();
    ASSERT_EQ(slides.size(), 1u);
    for (const Frame &frame : slides.front()) {
        SCOPED_TRACE(frame.step());
        // The paragraph and the sentence wait for the end of the first slide.
        EXPECT_FALSE(frame.textShown);
        EXPECT_FALSE(frame.text2Shown);
        // The About window's timer has not ticked: design blue.
        EXPECT_EQ(frame.close, kBlue);
        EXPECT_EQ(frame.rules, kBlue);
    }
    // Nothing shows the lines anywhere but at the start or at a step.
    for (const Frame &frame : recorder.frames())
        EXPECT_NE(frame.step(), -1);

    EXPECT_EQ(about.lastWaitCount(), kSlideWork);
    expectEndPositions(about);
    EXPECT_TRUE(about.lblText.isVisible());
    EXPECT_TRUE(about.lblText2.isVisible());
    EXPECT_EQ(about.Label1.foreColor(), kBlue);
    EXPECT_EQ(about.lblBack.foreColor(), kBlue);
    EXPECT_EQ(setup.lblAbout.foreColor(), kYellow);
    EXPECT_EQ(Module1::FlashStep, 1);
    EXPECT_TRUE(about.isVisible());
    EXPECT_FALSE(setup.isVisible());
    EXPECT_FALSE(form<frmBoard>().isVisible());
}

TEST(AboutWindow, EveryLaterOpeningSlidesAgainFromTheStartWithoutLoading)
{
    driver::startProgram();
    frmSetup &setup = form<frmSetup>();
    frmAboutMe &about = openAbout();
    FrameRecorder recorder(about);

    for (int opening = 2; opening <= 4; ++opening) {
        SCOPED_TRACE(opening);
        backToStart(about.lblBack);  // "Close"
        ASSERT_FALSE(about.isVisible());

        // A load would put FlashStep back to 1; the lines are put elsewhere
        // so that only the slide can bring them to the start positions.
        Module1::FlashStep = 3;
        about.lblName.setTop(100);
        about.lblEmail.setLeft(0);
        about.lblCopy.setLeft(300);
        recorder.clear();

        driver::click(setup.lblAbout);
        // The texts are up before the slide begins and stay.
        EXPECT_TRUE(about.lblText.isVisible());
        ASSERT_TRUE(settleOn(about));
        const std::vector<std::vector<Frame>> slides = recorder.slides();
        ASSERT_EQ(slides.size(), 1u);
        EXPECT_EQ(Module1::FlashStep, 3);
        // The first step starts from the start positions, wherever the
        // lines were.
        const Frame &first = slides.front().front();
        EXPECT_EQ(first.nameTop, 222);
        EXPECT_EQ(first.emailLeft, 508);
        EXPECT_EQ(first.copyLeft, -216);
        for (const Frame &frame : slides.front()) {
            SCOPED_TRACE(frame.step());
            // lblName rises across the paragraph and the sentence.
            EXPECT_TRUE(frame.textShown);
            EXPECT_TRUE(frame.text2Shown);
        }
        EXPECT_EQ(about.lastWaitCount(), kSlideWork);
        expectEndPositions(about);
        EXPECT_TRUE(about.lblText.isVisible());
        EXPECT_TRUE(about.lblText2.isVisible());
        EXPECT_TRUE(about.isVisible());
        EXPECT_FALSE(setup.isVisible());
    }
}

TEST(AboutWindow, TicksThatFallDueDuringTheSlideWaitUntilItEnds)
{
    driver::startProgram();
    frmSetup &setup = form<frmSetup>();
    frmAboutMe &about = openAbout();
    backToStart(about.lblBack);
    FrameRecorder recorder(about);

    // Both timers fall due at every turn of the event loop: if anything in
    // the slide let events through, FlashStep and the colours of "Rules"
    // and "Close" would change between its steps.
    TimerAccess::clock(setup.Timer1).start(0);
    TimerAccess::clock(about.Timer1).start(0);
    driver::click(setup.lblAbout);
    ASSERT_TRUE(waitFor([&] { return recorder.slides().size() == 1; }));
    const std::vector<Frame> slide = recorder.slides().front();
    for (const Frame &frame : slide) {
        SCOPED_TRACE(frame.step());
        EXPECT_EQ(frame.flashStep, slide.front().flashStep);
        EXPECT_EQ(frame.close, slide.front().close);
        EXPECT_EQ(frame.rules, slide.front().rules);
    }
    // Once the slide has returned the waiting ticks are handled.
    const std::int16_t during = slide.front().flashStep;
    EXPECT_TRUE(waitFor([&] { return Module1::FlashStep != during; }));
    TimerAccess::clock(setup.Timer1).stop();
    TimerAccess::clock(about.Timer1).stop();
}

TEST(AboutAndRules, RoundTripsAlwaysComeBackToTheStartWindowAsItWasLeft)
{
    driver::startProgram();
    bool rulesExists = false;

    for (int trip = 1; trip <= 3; ++trip) {
        SCOPED_TRACE(trip);
        frmAboutMe &about = openAbout();
        EXPECT_EQ(shownWindows(true, rulesExists), (Shown{false, true, false, false}));
        EXPECT_EQ(about.lastWaitCount(), kSlideWork);
        expectEndPositions(about);

        backToStart(about.lblBack);  // "Close"
        EXPECT_EQ(shownWindows(true, rulesExists), (Shown{true, false, false, false}));
        expectStartWindowAsLeft();

        openAbout();
        frmRules &rules = openRules();
        rulesExists = true;
        EXPECT_EQ(shownWindows(true, true), (Shown{false, false, true, false}));
        if (trip == 1) {
            EXPECT_EQ(rules.windowTitle(), QStringLiteral("Rules"));
            EXPECT_EQ(rules.size(), QSize(496, 347));
            EXPECT_EQ(rules.lblRules.caption(), QString::fromLatin1(kRulesText));
            EXPECT_EQ(rules.lblBack.caption(), QStringLiteral("Back To Game"));
            EXPECT_EQ(rules.lblBack.foreColor(), kRed);
        }
        // One, two and three red counters in a row under the text, drawn
        // into the program.
        const std::vector<std::pair<toolkit::PictureBox *, const char *>> examples{
            {&rules.Picture1, ":/builtin/rules1.bmp"},
            {&rules.Picture2, ":/builtin/rules2.bmp"},
            {&rules.Picture3, ":/builtin/rules3.bmp"}};
        for (const auto &[box, source] : examples) {
            SCOPED_TRACE(source);
            EXPECT_EQ(box->picture().source(), QString::fromLatin1(source));
            EXPECT_EQ(box->picture().image().size(), QSize(41, 41));
            EXPECT_EQ(box->size(), QSize(41, 41));
            EXPECT_EQ(box->picture().image().pixelColor(0, 0), QColor(9, 27, 115));
            EXPECT_EQ(box->y(), 256);
            EXPECT_FALSE(box->isHidden());
        }
        EXPECT_LT(rules.Picture1.x(), rules.Picture2.x());
        EXPECT_LT(rules.Picture2.x(), rules.Picture3.x());

        // The text and the pictures take no clicks.
        driver::click(rules.lblRules);
        for (const auto &[box, source] : examples)
            driver::click(*box);
        EXPECT_EQ(shownWindows(true, true), (Shown{false, false, true, false}));

        backToStart(rules.lblBack);  // "Back To Game"
        EXPECT_EQ(shownWindows(true, true), (Shown{true, false, false, false}));
        expectStartWindowAsLeft();
    }
}

// The flashing labels of the three windows: the timers that exist, each
// ticked in turn by hand, and the colours each window's labels take.
struct FlashCase {
    const char *name;
    int windows;             // 1: the start window; 2: and About; 3: and Rules
    bool startTicks;         // whether the start window's timer takes part
    std::int16_t firstStep;  // FlashStep before the first tick
    std::vector<QColor> setup, about, rules;  // the colours at each window's ticks
};

void PrintTo(const FlashCase &c, std::ostream *os)
{
    *os << c.name;
}

class FlashingLabels : public ::testing::TestWithParam<FlashCase> {};

TEST_P(FlashingLabels, EachTimerAdvancesTheSharedStepAndColoursOnlyItsOwnLabels)
{
    const FlashCase &c = GetParam();
    driver::startProgram();
    frmSetup &setup = form<frmSetup>();

    struct Flasher {
        const char *window;
        toolkit::Timer *timer;
        std::vector<toolkit::Label *> labels;
        std::vector<QColor> expected;
        std::vector<QColor> seen;
    };
    std::vector<Flasher> flashers;
    if (c.startTicks)
        flashers.push_back({"start", &setup.Timer1, {&setup.lblAbout}, c.setup, {}});
    if (c.windows >= 2) {
        frmAboutMe &about = openAbout();
        flashers.push_back({"About", &about.Timer1, {&about.lblBack, &about.Label1}, c.about, {}});
    }
    if (c.windows >= 3) {
        frmRules &rules = openRules();
        // Back at the start window: hidden windows' timers go on all the same.
        backToStart(rules.lblBack);
        flashers.push_back({"Rules", &rules.Timer1, {&rules.lblBack}, c.rules, {}});
    }
    ASSERT_EQ(Module1::FlashStep, c.firstStep);

    std::int16_t step = c.firstStep;
    const std::size_t rounds = flashers.front().expected.size();
    for (std::size_t round = 0; round < rounds; ++round) {
        for (Flasher &ticking : flashers) {
            SCOPED_TRACE(::testing::Message() << ticking.window << " tick " << round + 1);
            std::vector<QColor> others;
            for (const Flasher &f : flashers)
                for (const toolkit::Label *label : f.labels)
                    others.push_back(label->foreColor());

            TimerAccess::tick(*ticking.timer);

            step = step >= 4 ? 1 : std::int16_t(step + 1);
            EXPECT_EQ(Module1::FlashStep, step);
            for (const toolkit::Label *label : ticking.labels)
                EXPECT_EQ(label->foreColor(), ticking.labels.front()->foreColor());
            ticking.seen.push_back(ticking.labels.front()->foreColor());
            std::size_t i = 0;
            for (const Flasher &f : flashers) {
                for (const toolkit::Label *label : f.labels) {
                    if (&f != &ticking) {
                        EXPECT_EQ(label->foreColor(), others[i]) << f.window << " changed";
                    }
                    ++i;
                }
            }
        }
    }
    for (const Flasher &f : flashers) {
        SCOPED_TRACE(f.window);
        EXPECT_EQ(f.seen, f.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Timers, FlashingLabels,
    ::testing::Values(
        // Alone, from 0 before the first tick: the cycle in order, 4 then 1.
        FlashCase{"StartWindowAlone", 1, true, 0, {kRed, kBlue, kYellow, kGreen, kRed, kBlue}, {}, {}},
        // The About window's own timer alone, from the 1 of its load.
        FlashCase{"AboutWindowAlone", 2, false, 1, {}, {kBlue, kYellow, kGreen, kRed, kBlue}, {}},
        // Two in turn: each window takes every second value.
        FlashCase{"TwoInTurn", 2, true, 1, {kBlue, kGreen, kBlue, kGreen}, {kYellow, kRed, kYellow, kRed}, {}},
        // Three in turn: every third value, so each runs backwards.
        FlashCase{"ThreeInTurn", 3, true, 1, {kBlue, kRed, kGreen, kYellow, kBlue},
                  {kYellow, kBlue, kRed, kGreen, kYellow}, {kGreen, kYellow, kBlue, kRed, kGreen}}),
    [](const ::testing::TestParamInfo<FlashCase> &info) { return std::string(info.param.name); });

// Every label of the two windows against its box, in the font it is drawn
// with: one line for the one-line boxes, and for the paragraphs the text
// broken between words at the box's width no taller than the box.
TEST(AboutAndRules, EveryTextFitsItsBox)
{
    driver::startProgram();
    frmAboutMe &about = openAbout();
    frmRules &rules = openRules();

    struct Box {
        const char *name;
        const toolkit::Label &label;
        bool oneLine;
    };
    const std::vector<Box> boxes{
        {"About Label1", about.Label1, true},     {"About lblBack", about.lblBack, true},
        {"About lblText2", about.lblText2, false}, {"About lblText", about.lblText, false},
        {"About lblCopy", about.lblCopy, true},    {"About lblEmail", about.lblEmail, true},
        {"About lblName", about.lblName, true},    {"Rules lblBack", rules.lblBack, true},
        {"Rules lblRules", rules.lblRules, false},
    };
    for (const Box &box : boxes) {
        SCOPED_TRACE(box.name);
        const QString text = box.label.caption();
        const QSize size = box.label.size();
        ASSERT_FALSE(text.trimmed().isEmpty());
        // Arial's metrics, as the layout was drawn for.
        EXPECT_EQ(QFontInfo(box.label.font()).family(), QStringLiteral("Liberation Sans"));
        const QFontMetrics metrics(box.label.font());
        if (box.oneLine) {
            EXPECT_LE(metrics.horizontalAdvance(text), size.width()) << qPrintable(text);
            EXPECT_LE(metrics.height(), size.height());
        } else {
            const QRect wrapped = metrics.boundingRect(QRect(QPoint(0, 0), QSize(size.width(), 10000)),
                                                       Qt::TextWordWrap | Qt::AlignHCenter, text);
            EXPECT_LE(wrapped.height(), size.height()) << qPrintable(text);
            EXPECT_LE(wrapped.width(), size.width()) << qPrintable(text);
        }
    }

    // The contact line gives an address, the rights notice a year.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\S+@\\S+\\.\\S+")).match(about.lblEmail.caption()).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\b(19|20)\\d\\d\\b")).match(about.lblCopy.caption()).hasMatch());
}
