// The game's five windows under real window managers on Xvfb, openbox and
// IceWM, run from the real binary: what their title bars may offer and show,
// close requests from the keyboard and from the window manager, resizing,
// minimising and maximising, and the end of the X connection under a
// running game.
//
// Openbox, by its own policy, draws its buttons and offers closing whatever
// the hints say; there the tests read the hints and check what follows.
// IceWM honours the hints, so there the tests also read what it allows and
// what it draws.
#include "XSession.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <tuple>
#include <vector>

using namespace e2e;
using namespace std::chrono_literals;
using Manager = XSession::Manager;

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

const std::vector<Manager> kManagers{Manager::Openbox, Manager::IceWM};

void pause(std::chrono::milliseconds time)
{
    QThread::msleep(static_cast<unsigned long>(time.count()));
}

// Whether `holds` comes true within `timeout`.
bool eventually(const std::function<bool()> &holds, std::chrono::milliseconds timeout = 2s)
{
    QElapsedTimer clock;
    clock.start();
    while (!holds()) {
        if (clock.elapsed() > timeout.count())
            return false;
        pause(20ms);
    }
    return true;
}

bool contains(const std::vector<std::uint32_t> &values, std::uint32_t value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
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

// The game under a window manager, from the start window on.
class Game {
public:
    explicit Game(Manager manager)
        : m_session(manager)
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
     function::Resize | function::Move | function::Minimize | function::Maximize, kSizableFrame,
     {QRect(176, 312, 145, 25)}},
};

void PrintTo(const WindowCase &row, std::ostream *out)
{
    *out << row.name;
}

std::string caseName(const ::testing::TestParamInfo<WindowCase> &info)
{
    return info.param.name;
}

class EachWindow : public ::testing::TestWithParam<std::tuple<Manager, WindowCase>> {};

TEST_P(EachWindow, TitleBarOffersWhatTheWindowAllows)
{
    const auto &[manager, row] = GetParam();
    Game game(manager);
    XSession &x = game.session();
    const WindowId window = row.reach(game);
    ASSERT_NE(window, 0u);

    const auto motif = x.property32(window, "_MOTIF_WM_HINTS");
    ASSERT_EQ(motif.size(), 5u);
    EXPECT_EQ(motif[0], kHintsFunctions | kHintsDecorations);
    EXPECT_EQ(motif[1], row.functions);
    EXPECT_EQ(motif[2], row.decorations);
    EXPECT_EQ(motif[1] & (function::All | function::Close), 0u) << "no window of the game may be closed";
    EXPECT_EQ(motif[2] & (decoration::All | decoration::Menu), 0u) << "no control box";
    EXPECT_EQ(motif[2] & (decoration::Minimize | decoration::Maximize), 0u) << "no button";

    const auto size = x.property32(window, "WM_NORMAL_HINTS");
    ASSERT_GE(size.size(), 9u);
    const bool fixed = (size[0] & kMinSizeGiven) && (size[0] & kMaxSizeGiven) && size[5] == size[7] && size[6] == size[8];
    EXPECT_EQ(fixed, !row.sizable);
    if (!row.sizable) {
        EXPECT_EQ(QSize(int(size[5]), int(size[6])), kBoardSize);
        EXPECT_EQ(QSize(int(size[7]), int(size[8])), kBoardSize);
    }

    // IceWM offers the players what the hints allow, and says what that is.
    // (It lists moving for every window, yet refuses to drag one that may
    // not be moved.)
    if (manager == Manager::IceWM) {
        const auto allowed = x.property32(window, "_NET_WM_ALLOWED_ACTIONS");
        const std::vector<std::pair<const char *, std::uint32_t>> actions{
            {"_NET_WM_ACTION_CLOSE", 0},  // never
            {"_NET_WM_ACTION_RESIZE", function::Resize},
            {"_NET_WM_ACTION_MINIMIZE", function::Minimize},
            {"_NET_WM_ACTION_MAXIMIZE_HORZ", function::Maximize},
            {"_NET_WM_ACTION_MAXIMIZE_VERT", function::Maximize},
        };
        for (const auto &[action, needs] : actions)
            EXPECT_EQ(contains(allowed, x.atom(action)), (row.functions & needs) != 0) << action;
    }
}

// Makes a window larger by `by` as the players can. Openbox holds a
// request from another program (xdotool windowsize) to the same rules as
// the players' drag; IceWM grants such a request whatever the window's
// hints say, so there the frame's bottom-right corner is dragged.
void resizeBy(XSession &x, Manager manager, WindowId window, QSize by)
{
    if (manager == Manager::Openbox) {
        const QSize asked = x.clientRect(window).size() + by;
        x.xdotool({QStringLiteral("windowsize"), QString::number(window), QString::number(asked.width()),
                   QString::number(asked.height())});
        return;
    }
    const QPoint corner = x.frameRect(window).bottomRight();
    const auto at = [](QPoint p) { return QStringList{QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}; };
    const QStringList settle{QStringLiteral("sleep"), QStringLiteral("0.2")};
    x.xdotool(at(corner) + QStringList{QStringLiteral("mousedown"), QStringLiteral("1")} + settle +
              at(corner + QPoint(by.width() / 2, by.height() / 2)) + settle + at(corner + QPoint(by.width(), by.height())) +
              settle + QStringList{QStringLiteral("mouseup"), QStringLiteral("1")});
}

// The players drag the border: a sizable window grows, and everything in
// it stays where it was; the board window keeps its size.
TEST_P(EachWindow, ResizingMovesNothingInside)
{
    const auto &[manager, row] = GetParam();
    Game game(manager);
    XSession &x = game.session();
    const WindowId window = row.reach(game);
    ASSERT_NE(window, 0u);
    const QSize designed = x.clientRect(window).size();
    const QImage before = game.settledGrab(window, row.flashing);

    const QSize asked = designed + QSize(150, 100);
    resizeBy(x, manager, window, asked - designed);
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

INSTANTIATE_TEST_SUITE_P(Windows, EachWindow, ::testing::Combine(::testing::ValuesIn(kManagers), ::testing::ValuesIn(kWindows)),
                         [](const ::testing::TestParamInfo<std::tuple<Manager, WindowCase>> &info) {
                             return std::string(managerName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
                         });

// A close request as the players can make one: Alt+F4 goes through the
// window manager, which sends the window WM_DELETE_WINDOW where it allows
// closing; a pager asks the window manager with _NET_CLOSE_WINDOW; or the
// message comes to the window straight.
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

class CloseRequest : public ::testing::TestWithParam<std::tuple<Manager, WindowCase, CloseCase>> {};

// The window stays, and so does everything every shown window of the game
// shows: the board, the message, the players' choice.
TEST_P(CloseRequest, ChangesNothing)
{
    const auto &[manager, row, request] = GetParam();
    Game game(manager);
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

INSTANTIATE_TEST_SUITE_P(Windows, CloseRequest,
                         ::testing::Combine(::testing::ValuesIn(kManagers), ::testing::ValuesIn(kWindows),
                                            ::testing::ValuesIn(kCloseRequests)),
                         [](const ::testing::TestParamInfo<std::tuple<Manager, WindowCase, CloseCase>> &info) {
                             return std::string(managerName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name + "_" +
                                    std::get<2>(info.param).name;
                         });

// A title bar: the band above the client area, inside the frame's border
// (as thick at the top as at the bottom).
QRect titleBar(const XSession &x, WindowId window)
{
    const QRect client = x.clientRect(window);
    const QRect frame = x.frameRect(window);
    const int border = frame.bottom() - client.bottom();
    return QRect(QPoint(client.left(), frame.top() + border), QPoint(client.right(), client.top() - 1));
}

// A title bar as the screen shows it once the window manager has drawn it.
QImage settledTitleBar(const XSession &x, WindowId window)
{
    QImage last;
    QImage now;
    eventually([&] {
        last = now;
        now = x.grab(titleBar(x, window));
        return !now.isNull() && now == last;
    });
    return now;
}

// The marks on a title bar from left to right, as spans of columns: the
// title, and each button or row of buttons. Ink is whatever is not the
// bar's own colour, the commonest one on it; ink closer than a word space
// belongs to the same mark.
std::vector<std::pair<int, int>> titleBarMarks(const QImage &bar)
{
    constexpr int kWordSpace = 8;
    std::map<QRgb, int> counts;
    for (int y = 0; y < bar.height(); ++y)
        for (int x = 0; x < bar.width(); ++x)
            ++counts[bar.pixel(x, y)];
    if (counts.empty())
        return {};
    const QRgb ground = std::max_element(counts.begin(), counts.end(), [](const auto &a, const auto &b) {
                            return a.second < b.second;
                        })->first;
    std::vector<std::pair<int, int>> marks;
    for (int x = 0; x < bar.width(); ++x) {
        bool ink = false;
        for (int y = 0; y < bar.height() && !ink; ++y)
            ink = bar.pixel(x, y) != ground;
        if (!ink)
            continue;
        if (!marks.empty() && x - marks.back().second <= kWordSpace)
            marks.back().second = x;
        else
            marks.emplace_back(x, x);
    }
    return marks;
}

// The marks on a title bar that are not its title, alone in the middle:
// its buttons. A title with buttons beside it moves off the middle.
int buttonMarks(const QImage &bar)
{
    constexpr int kCentring = 3;
    const auto marks = titleBarMarks(bar);
    return int(std::count_if(marks.begin(), marks.end(), [&](const auto &mark) {
        return std::abs(mark.first + mark.second - (bar.width() - 1)) > 2 * kCentring;
    }));
}

// A window of the test's own with the Rules window's title and size and
// the Motif hints that it is given, for what IceWM draws for those hints.
class ControlWindow {
public:
    ControlWindow(const XSession &x, std::uint32_t functions, std::uint32_t decorations)
        : m_connection(xcb_connect(x.display().toLocal8Bit().constData(), nullptr))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const xcb_window_t window = xcb_generate_id(m_connection);
        const std::uint32_t black = screen->black_pixel;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, screen->root, 4, 23, 496, 347, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &black);
        const QByteArray title = kRulesTitle.toUtf8();
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            std::uint32_t(title.size()), title.constData());
        const xcb_atom_t hints = x.atom("_MOTIF_WM_HINTS");
        const std::uint32_t values[5] = {kHintsFunctions | kHintsDecorations, functions, decorations, 0, 0};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, hints, hints, 32, 5, values);
        xcb_map_window(m_connection, window);
        xcb_flush(m_connection);
    }
    ~ControlWindow() { xcb_disconnect(m_connection); }
    ControlWindow(const ControlWindow &) = delete;
    ControlWindow &operator=(const ControlWindow &) = delete;

private:
    xcb_connection_t *m_connection;
};

// The check for buttons sees them where the hints ask IceWM for some, as
// the Rules window's hints once did, and none on a window with the Rules
// window's hints of today.
TEST(IceWMTitleBar, ButtonsAreSeenWhereTheHintsAskForThem)
{
    const std::uint32_t rulesFunctions = function::Resize | function::Move | function::Minimize | function::Maximize;
    const struct {
        const char *hints;
        std::uint32_t functions;
        std::uint32_t decorations;
        bool buttons;
    } rows[]{
        {"minimise and maximise buttons", rulesFunctions, kSizableFrame | decoration::Minimize | decoration::Maximize, true},
        {"a window menu", rulesFunctions, kSizableFrame | decoration::Menu, true},
        {"closing", rulesFunctions | function::Close, kSizableFrame, true},
        {"the Rules window's", rulesFunctions, kSizableFrame, false},
    };
    XSession x(Manager::IceWM);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.hints);
        const ControlWindow control(x, row.functions, row.decorations);
        const auto window = x.waitForWindow(kRulesTitle);
        ASSERT_TRUE(window);
        ASSERT_TRUE(eventually([&] { return x.property32(*window, "_NET_FRAME_EXTENTS").size() == 4; }));
        const QImage bar = settledTitleBar(x, *window);
        EXPECT_FALSE(titleBarMarks(bar).empty()) << "the title";
        EXPECT_EQ(buttonMarks(bar) > 0, row.buttons);
    }
}

class UnderIceWM : public ::testing::TestWithParam<WindowCase> {};

// What the players see of each window: a title bar with its title and no
// button on it. The pictures stay in the build's screenshots folder.
TEST_P(UnderIceWM, TitleBarShowsNoButton)
{
    const WindowCase &row = GetParam();
    Game game(Manager::IceWM);
    XSession &x = game.session();
    const WindowId window = row.reach(game);
    ASSERT_NE(window, 0u);
    game.settledGrab(window, row.flashing);
    const QImage bar = settledTitleBar(x, window);

    const QRect screen(0, 0, 1280, 1024);
    const QString picture = screenshotFolder() + QStringLiteral("/icewm-%1.png").arg(QString::fromLatin1(row.name).toLower());
    EXPECT_TRUE(x.grab(x.frameRect(window) & screen).save(picture)) << picture.toStdString();

    EXPECT_EQ(titleBarMarks(bar).size(), 1u) << "the title alone";
    EXPECT_EQ(buttonMarks(bar), 0);
}

// IceWM's keys for maximising and minimising (Alt+F10, Alt+F9) work on the
// Rules window alone.
TEST_P(UnderIceWM, OnlyTheRulesWindowMaximisesAndMinimises)
{
    constexpr std::uint32_t kIconicState = 3;
    const WindowCase &row = GetParam();
    Game game(Manager::IceWM);
    XSession &x = game.session();
    const WindowId window = row.reach(game);
    ASSERT_NE(window, 0u);
    const auto press = [&](const char *keys) {
        x.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)});
        x.key(QString::fromLatin1(keys));
    };
    // Waits for a change that should come, or long enough to see that
    // none does.
    const auto follows = [](std::uint32_t allowed, const std::function<bool()> &change) {
        return eventually(change, allowed ? 3s : 500ms);
    };

    press("alt+F10");
    EXPECT_EQ(follows(row.functions & function::Maximize,
                      [&] { return contains(x.property32(window, "_NET_WM_STATE"), x.atom("_NET_WM_STATE_MAXIMIZED_VERT")); }),
              (row.functions & function::Maximize) != 0);
    press("alt+F9");
    EXPECT_EQ(follows(row.functions & function::Minimize,
                      [&] {
                          const auto state = x.property32(window, "WM_STATE");
                          return !state.empty() && state[0] == kIconicState;
                      }),
              (row.functions & function::Minimize) != 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, UnderIceWM, ::testing::ValuesIn(kWindows), caseName);

class UnderEachManager : public ::testing::TestWithParam<Manager> {};

// Our hints stay on windows that are hidden and shown again.
TEST_P(UnderEachManager, HintsStayThroughHidingAndShowingAgain)
{
    Game game(GetParam());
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
TEST_P(UnderEachManager, LosingTheXConnectionEndsTheGameWithAnError)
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
        Game game(GetParam());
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

INSTANTIATE_TEST_SUITE_P(WindowManagers, UnderEachManager, ::testing::ValuesIn(kManagers),
                         [](const ::testing::TestParamInfo<Manager> &info) { return managerName(info.param); });

} // namespace
