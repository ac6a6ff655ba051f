// The game's five windows under a real window manager (openbox on Xvfb),
// run from the real binary: what their title bars may offer, close requests
// from the keyboard and from the window manager, resizing, and the end of
// the X connection under a running game.
#include "XSession.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <tuple>
#include <vector>

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// The Motif hints as window managers read them: flags, functions,
// decorations, input mode, status.
constexpr std::uint32_t kHintsFunctions = 1;
constexpr std::uint32_t kHintsDecorations = 2;
namespace function {
constexpr std::uint32_t All = 1, Resize = 2, Move = 4, Minimize = 8, Maximize = 16, Close = 32;
}
namespace decoration {
constexpr std::uint32_t All = 1, Border = 2, ResizeHandles = 4, Title = 8, Menu = 16, Minimize = 32, Maximize = 64;
}
// WM_NORMAL_HINTS: flags, then x, y, width, height, min and max sizes.
constexpr std::uint32_t kMinSizeGiven = 16;
constexpr std::uint32_t kMaxSizeGiven = 32;

const QString kMainTitle = QStringLiteral("Kaskorn Flumox");
const QString kMessageTitle = QStringLiteral("For Your Information...");
const QString kAboutTitle = QStringLiteral("About The Game");
const QString kRulesTitle = QStringLiteral("Rules");
const QStringList kTitles{kMainTitle, kMessageTitle, kAboutTitle, kRulesTitle};

constexpr QSize kStartSize(683, 519);
constexpr QSize kBoardSize(661, 245);

void pause(std::chrono::milliseconds time)
{
    QThread::msleep(static_cast<unsigned long>(time.count()));
}

QPoint centre(const QRect &r)
{
    return r.topLeft() + QPoint(r.width() / 2, r.height() / 2);
}

QPoint squareCentre(int index)
{
    return QPoint(48 + 40 * (index % 10) + 20, 24 + 40 * (index / 10) + 20);
}

// Pixels that differ between two pictures of the same size, outside the
// rectangles of labels that change colour on their own.
int differingPixels(const QImage &a, const QImage &b, const std::vector<QRect> &flashing)
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QPoint p(x, y);
            if (std::any_of(flashing.begin(), flashing.end(), [&](const QRect &r) { return r.contains(p); }))
                continue;
            if (a.pixel(p) != b.pixel(p))
                ++count;
        }
    return count;
}

// The game under openbox, from the start window on.
class Game {
public:
    Game()
        : m_session(XSession::Manager::Openbox)
        , m_run(m_session)
    {
        m_run.copyGraphics();
        m_run.start();
    }

    XSession &session() { return m_session; }
    GameRun &run() { return m_run; }

    // The one visible window of that title and client size.
    WindowId waitFor(const QString &title, QSize size)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            const auto shown = m_session.visibleWindows(title);
            if (shown.size() == 1 && m_session.clientRect(shown.front()).size() == size)
                return shown.front();
            pause(20ms);
        }
        ADD_FAILURE() << "no window \"" << title.toStdString() << "\" of " << size.width() << " x " << size.height();
        return 0;
    }

    void click(WindowId window, QPoint clientPoint) { m_session.clickIn(window, clientPoint); }

    // What the screen shows of a window once its painting has settled:
    // two grabs in a row that agree but for the flashing labels.
    QImage settledGrab(WindowId window, const std::vector<QRect> &flashing = {})
    {
        QImage last;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000) {
            QImage now = m_session.grab(m_session.clientRect(window));
            if (!last.isNull() && differingPixels(last, now, flashing) == 0)
                return now;
            last = now;
            pause(150ms);
        }
        ADD_FAILURE() << "the window kept changing";
        return last;
    }

    // Every visible window of the game, with its client area as the screen
    // shows it.
    std::map<WindowId, QImage> shownWindows(WindowId flashingWindow, const std::vector<QRect> &flashing)
    {
        std::map<WindowId, QImage> shown;
        for (const QString &title : kTitles)
            for (WindowId window : m_session.visibleWindows(title))
                shown[window] = settledGrab(window, window == flashingWindow ? flashing : std::vector<QRect>{});
        return shown;
    }

private:
    XSession m_session;
    GameRun m_run;
};

// The ways to each window, as the players go.
WindowId reachStart(Game &game)
{
    return game.waitFor(kMainTitle, kStartSize);
}

WindowId startTwoPlayerGame(Game &game)
{
    const WindowId start = reachStart(game);
    game.click(start, centre(QRect(48, 424, 73, 73)));   // players: two
    game.click(start, centre(QRect(280, 416, 80, 80)));  // start
    return game.waitFor(kMainTitle, kBoardSize);
}

// Red has put a counter on the first square; Blue is to move.
WindowId reachBoard(Game &game)
{
    const WindowId board = startTwoPlayerGame(game);
    game.click(board, squareCentre(0));
    return board;
}

// Blue clicks Red's square and is refused.
WindowId reachMessage(Game &game)
{
    const WindowId board = reachBoard(game);
    game.click(board, squareCentre(0));
    return game.waitFor(kMessageTitle, QSize(323, 58));
}

WindowId reachAbout(Game &game)
{
    const WindowId start = reachStart(game);
    game.click(start, centre(QRect(280, 448, 73, 25)));  // the About label
    return game.waitFor(kAboutTitle, QSize(556, 261));
}

WindowId reachRules(Game &game)
{
    const WindowId about = reachAbout(game);
    game.settledGrab(about, {QRect(0, 224, 73, 25), QRect(480, 224, 73, 25)}); // the slide is over
    game.click(about, centre(QRect(0, 224, 73, 25)));  // "Rules"
    return game.waitFor(kRulesTitle, QSize(496, 347));
}

struct WindowCase {
    const char *name;
    QString title;
    std::function<WindowId(Game &)> reach;
    bool sizable;
    std::uint32_t functions;
    std::uint32_t decorations;
    std::vector<QRect> flashing;  // labels that change colour by themselves
};

constexpr std::uint32_t kSizableFrame = decoration::Border | decoration::ResizeHandles | decoration::Title;

const std::vector<WindowCase> kWindows{
    {"Start", kMainTitle, reachStart, true, function::Resize | function::Move, kSizableFrame,
     {QRect(280, 448, 73, 25)}},
    {"Board", kMainTitle, reachBoard, false, function::Move, decoration::Border | decoration::Title, {}},
    {"Message", kMessageTitle, reachMessage, true, function::Resize | function::Move, kSizableFrame, {}},
    {"About", kAboutTitle, reachAbout, true, function::Resize, kSizableFrame,
     {QRect(0, 224, 73, 25), QRect(480, 224, 73, 25)}},
    {"Rules", kRulesTitle, reachRules, true,
     function::Resize | function::Move | function::Minimize | function::Maximize,
     kSizableFrame | decoration::Minimize | decoration::Maximize, {QRect(176, 312, 145, 25)}},
};

void PrintTo(const WindowCase &row, std::ostream *out)
{
    *out << row.name;
}

class EachWindow : public ::testing::TestWithParam<WindowCase> {};

std::string caseName(const ::testing::TestParamInfo<WindowCase> &info)
{
    return info.param.name;
}

TEST_P(EachWindow, TitleBarOffersWhatTheWindowAllows)
{
    const WindowCase &row = GetParam();
    Game game;
    const WindowId window = row.reach(game);
    ASSERT_NE(window, 0u);

    const auto motif = game.session().property32(window, "_MOTIF_WM_HINTS");
    ASSERT_EQ(motif.size(), 5u);
    EXPECT_EQ(motif[0], kHintsFunctions | kHintsDecorations);
    EXPECT_EQ(motif[1], row.functions);
    EXPECT_EQ(motif[2], row.decorations);
    EXPECT_EQ(motif[1] & (function::All | function::Close), 0u) << "no window of the game may be closed";
    EXPECT_EQ(motif[2] & (decoration::All | decoration::Menu), 0u) << "no control box";

    const auto size = game.session().property32(window, "WM_NORMAL_HINTS");
    ASSERT_GE(size.size(), 9u);
    const bool fixed = (size[0] & kMinSizeGiven) && (size[0] & kMaxSizeGiven) && size[5] == size[7] && size[6] == size[8];
    EXPECT_EQ(fixed, !row.sizable);
    if (!row.sizable) {
        EXPECT_EQ(QSize(int(size[5]), int(size[6])), kBoardSize);
        EXPECT_EQ(QSize(int(size[7]), int(size[8])), kBoardSize);
    }
}

// The players drag the border: a sizable window grows, and everything in
// it stays where it was; the board window keeps its size.
TEST_P(EachWindow, ResizingMovesNothingInside)
{
    const WindowCase &row = GetParam();
    Game game;
    XSession &x = game.session();
    const WindowId window = row.reach(game);
    ASSERT_NE(window, 0u);
    const QSize designed = x.clientRect(window).size();
    const QImage before = game.settledGrab(window, row.flashing);

    const QSize asked = designed + QSize(150, 100);
    x.xdotool({QStringLiteral("windowsize"), QString::number(window), QString::number(asked.width()),
               QString::number(asked.height())});
    QElapsedTimer clock;
    clock.start();
    while (x.clientRect(window).size() == designed && clock.elapsed() < 1500)
        pause(20ms);
    const QSize now = x.clientRect(window).size();

    if (!row.sizable) {
        EXPECT_EQ(now, designed) << "the board window cannot be resized";
        EXPECT_EQ(differingPixels(game.settledGrab(window), before, {}), 0);
    } else {
        EXPECT_EQ(now, asked);
        const QImage grown = game.settledGrab(window, row.flashing);
        EXPECT_EQ(differingPixels(grown.copy(QRect(QPoint(0, 0), designed)), before, row.flashing), 0)
            << "something inside moved or changed size";
        // Nothing has come into the new strips either: they are bare window.
        int lit = 0;
        for (int py = 0; py < grown.height(); ++py)
            for (int px = 0; px < grown.width(); ++px)
                if ((px >= designed.width() || py >= designed.height()) && grown.pixel(px, py) != qRgb(0, 0, 0))
                    ++lit;
        EXPECT_EQ(lit, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, EachWindow, ::testing::ValuesIn(kWindows), caseName);

// A close request as the players can make one: Alt+F4 goes through
// openbox, which sends the window WM_DELETE_WINDOW; a pager asks the window
// manager with _NET_CLOSE_WINDOW; or the message comes to the window
// straight.
struct CloseCase {
    const char *name;
    std::function<void(XSession &, WindowId)> send;
};

const std::vector<CloseCase> kCloseRequests{
    {"AltF4",
     [](XSession &x, WindowId window) {
         x.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)});
         x.key(QStringLiteral("alt+F4"));
     }},
    {"NetCloseWindow", [](XSession &x, WindowId window) { x.requestClose(window); }},
    {"DeleteWindow", [](XSession &x, WindowId window) { x.sendDeleteWindow(window); }},
};

void PrintTo(const CloseCase &request, std::ostream *out)
{
    *out << request.name;
}

class CloseRequest : public ::testing::TestWithParam<std::tuple<WindowCase, CloseCase>> {};

// The window stays, and so does everything every shown window of the game
// shows: the board, the message, the players' choice.
TEST_P(CloseRequest, ChangesNothing)
{
    const auto &[row, request] = GetParam();
    Game game;
    const WindowId window = row.reach(game);
    ASSERT_NE(window, 0u);
    const auto before = game.shownWindows(window, row.flashing);

    // Twice: a window manager may take a second request as the cue to
    // kill a window that did not go.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        request.send(game.session(), window);
        pause(500ms);
        ASSERT_TRUE(game.run().running());
        const auto after = game.shownWindows(window, row.flashing);
        ASSERT_EQ(after.size(), before.size()) << "a window came or went";
        for (const auto &[shown, picture] : before) {
            SCOPED_TRACE(shown);
            ASSERT_EQ(after.count(shown), 1u) << "the window is gone";
            EXPECT_EQ(differingPixels(after.at(shown), picture, shown == window ? row.flashing : std::vector<QRect>{}), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, CloseRequest, ::testing::Combine(::testing::ValuesIn(kWindows), ::testing::ValuesIn(kCloseRequests)),
                         [](const ::testing::TestParamInfo<std::tuple<WindowCase, CloseCase>> &info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// Our hints stay on windows that are hidden and shown again.
TEST(WindowManager, HintsStayThroughHidingAndShowingAgain)
{
    Game game;
    const WindowId rules = reachRules(game);  // the start and About windows are hidden on the way
    ASSERT_NE(rules, 0u);
    game.click(rules, centre(QRect(176, 312, 145, 25)));  // "Back To Game"
    const WindowId back = game.waitFor(kMainTitle, kStartSize);
    const WindowId about = reachAbout(game);
    ASSERT_NE(about, 0u);
    const std::vector<std::pair<WindowId, std::uint32_t>> expected{
        {back, function::Resize | function::Move},
        {about, function::Resize},
        {rules, function::Resize | function::Move | function::Minimize | function::Maximize},
    };
    for (const auto &[window, functions] : expected) {
        const auto motif = game.session().property32(window, "_MOTIF_WM_HINTS");
        ASSERT_EQ(motif.size(), 5u);
        EXPECT_EQ(motif[1], functions);
    }
}

// With its X connection gone the game cannot show a window again: it must
// end, with an error, not hang with nothing on the screen.
TEST(WindowManager, LosingTheXConnectionEndsTheGameWithAnError)
{
    const std::vector<std::pair<const char *, std::function<void(Game &, WindowId)>>> losses{
        {"the X server dies", [](Game &game, WindowId) { game.session().killServer(); }},
        {"the game's connection is killed",
         [](Game &game, WindowId window) {
             game.session().xdotool({QStringLiteral("windowkill"), QString::number(window)});
         }},
    };
    for (const auto &[loss, cause] : losses) {
        SCOPED_TRACE(loss);
        Game game;
        const WindowId board = startTwoPlayerGame(game);
        ASSERT_NE(board, 0u);
        cause(game, board);
        const int status = game.run().waitForExit(5s);
        EXPECT_FALSE(game.run().running()) << "the game hangs on";
        EXPECT_EQ(game.run().process().exitStatus(), QProcess::NormalExit) << "the game crashed";
        EXPECT_NE(status, 0);
        EXPECT_NE(status, -1);
    }
}

} // namespace
