// The real program on a real X server, with and without a window manager:
// the start window's About label opens the About window, whose credit lines
// slide into place at every opening; "Close" and "Back To Game" lead back
// to the start window, "Rules" on to the Rules window; and afterwards a game
// still starts as usual.
#include "XSession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace std::chrono_literals;

namespace {

const QString kTitle = QStringLiteral("Kaskorn Flumox");
const QString kAbout = QStringLiteral("About The Game");
const QString kRules = QStringLiteral("Rules");
const QSize kStartClient(683, 519);
const QSize kAboutClient(556, 261);
const QSize kRulesClient(496, 347);
const QSize kBoardClient(661, 245);

// Middles of the controls a player clicks, in their window's client area.
const QPoint kAboutLabel(316, 460);
const QPoint kPlayersButton(84, 460);
const QPoint kStartButton(320, 456);
const QPoint kCloseLabel(516, 236);
const QPoint kRulesLabel(36, 236);
const QPoint kBackToGame(248, 324);

bool eventually(const std::function<bool()> &done, std::chrono::milliseconds timeout = 10s)
{
    QElapsedTimer clock;
    clock.start();
    do {
        if (done())
            return true;
        QThread::msleep(20);
    } while (clock.elapsed() < timeout.count());
    return false;
}

// The start window and the board window share their title; only one of
// them is up at a time, and their sizes tell them apart.
std::optional<e2e::WindowId> waitForOnly(const e2e::XSession &x, QSize size)
{
    std::optional<e2e::WindowId> found;
    eventually([&] {
        const auto windows = x.visibleWindows(kTitle);
        if (windows.size() == 1 && x.clientRect(windows.front()).size() == size)
            found = windows.front();
        return found.has_value();
    });
    return found;
}

// How many pixels of `area` (client coordinates) are close to `colour`.
int pixelsLike(const e2e::XSession &x, e2e::WindowId window, const QRect &area, const QColor &colour)
{
    const QImage seen = x.grab(area.translated(x.clientRect(window).topLeft()));
    int count = 0;
    for (int row = 0; row < seen.height(); ++row) {
        for (int column = 0; column < seen.width(); ++column) {
            const QColor c = seen.pixelColor(column, row);
            if (std::abs(c.red() - colour.red()) < 60 && std::abs(c.green() - colour.green()) < 60 &&
                std::abs(c.blue() - colour.blue()) < 60)
                ++count;
        }
    }
    return count;
}

bool shows(const e2e::XSession &x, e2e::WindowId window, const QRect &area, const QColor &colour)
{
    return eventually([&] { return pixelsLike(x, window, area, colour) >= 20; }, 5s);
}

// Counts the slides the program has run. Each step of a slide ends in a
// Refresh, an immediate repaint of the whole About window, which Qt's
// painting log reports as the window's full area marked dirty "UpdateNow";
// nothing else repaints that window so. The log goes to a file, so that the
// program never waits for the test to read it.
class SlideCounter {
public:
    explicit SlideCounter(e2e::GameRun &run)
        : m_log(run.folder() + QStringLiteral("/painting.log"))
    {
        QProcessEnvironment env = run.process().processEnvironment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.widgets.painting.info=true"));
        run.process().setProcessEnvironment(env);
        run.process().setStandardErrorFile(m_log);
    }

    // Waits until `expected` slides have been run, then a little more, and
    // gives the number run.
    int waitFor(int expected) const
    {
        eventually([&] { return refreshes() >= 23 * expected; }, 5s);
        QThread::msleep(100);
        const int seen = refreshes();
        EXPECT_EQ(seen % 23, 0) << "a slide of " << seen % 23 << " steps";
        return seen / 23;
    }

private:
    int refreshes() const
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        static const QRegularExpression refresh(QStringLiteral(
            "Marking QRect\\(0,0 556x261\\) of QWidget\\(0x[0-9a-f]+, name=\"frmAboutMe\"\\) dirty with "
            "QWidgetRepaintManager::UpdateNow"));
        return int(QString::fromLocal8Bit(file.readAll()).count(refresh));
    }

    QString m_log;
};

// The X server the program runs on: bare, or with a window manager.
struct Desktop {
    const char *name;
    e2e::XSession::Manager manager;
};

void PrintTo(const Desktop &desktop, std::ostream *os)
{
    *os << desktop.name;
}

class ScreensOnX : public ::testing::TestWithParam<Desktop> {};

} // namespace

TEST_P(ScreensOnX, aboutAndRulesLeadBackToTheStartWindowAndAGameStillStarts)
{
    e2e::XSession x(GetParam().manager);
    e2e::GameRun run(x);
    run.copyGraphics();
    SlideCounter slides(run);
    run.start();

    std::optional<e2e::WindowId> start = waitForOnly(x, kStartClient);
    ASSERT_TRUE(start);
    int openings = 0;

    for (int trip = 1; trip <= 2; ++trip) {
        SCOPED_TRACE(trip);
        // About, then Close.
        x.clickIn(*start, kAboutLabel);
        std::optional<e2e::WindowId> about = x.waitForWindow(kAbout);
        ASSERT_TRUE(about);
        EXPECT_EQ(x.clientRect(*about).size(), kAboutClient);
        EXPECT_TRUE(x.waitForNoWindow(kTitle));
        EXPECT_EQ(slides.waitFor(++openings), openings);
        // After the slide: the credit line at the top, the paragraph and the
        // sentence in the middle, in their colours.
        EXPECT_TRUE(shows(x, *about, QRect(152, 2, 249, 10), QColor(255, 0, 0)));
        EXPECT_TRUE(shows(x, *about, QRect(128, 64, 289, 97), QColor(0, 255, 0)));
        EXPECT_TRUE(shows(x, *about, QRect(128, 168, 289, 49), QColor(0, 255, 0)));

        x.clickIn(*about, kCloseLabel);
        start = waitForOnly(x, kStartClient);
        ASSERT_TRUE(start);
        EXPECT_TRUE(x.waitForNoWindow(kAbout));

        // About again, then Rules, then Back To Game.
        x.clickIn(*start, kAboutLabel);
        about = x.waitForWindow(kAbout);
        ASSERT_TRUE(about);
        EXPECT_TRUE(x.waitForNoWindow(kTitle));
        EXPECT_EQ(slides.waitFor(++openings), openings);

        x.clickIn(*about, kRulesLabel);
        const std::optional<e2e::WindowId> rules = x.waitForWindow(kRules);
        ASSERT_TRUE(rules);
        EXPECT_EQ(x.clientRect(*rules).size(), kRulesClient);
        EXPECT_TRUE(x.waitForNoWindow(kAbout));
        EXPECT_TRUE(x.visibleWindows(kTitle).empty());
        // The red rules text, and the dark blue frame of the one-counter
        // picture at its top-left corner.
        EXPECT_TRUE(shows(x, *rules, QRect(40, 24, 425, 217), QColor(255, 0, 0)));
        EXPECT_TRUE(eventually([&] {
            return x.grab(QRect(x.clientRect(*rules).topLeft() + QPoint(152, 256), QSize(1, 1))).pixelColor(0, 0) ==
                   QColor(9, 27, 115);
        }, 5s));

        x.clickIn(*rules, kBackToGame);
        start = waitForOnly(x, kStartClient);
        ASSERT_TRUE(start);
        EXPECT_TRUE(x.waitForNoWindow(kRules));
        EXPECT_TRUE(x.visibleWindows(kAbout).empty());
    }
    // One slide for each opening, and none at any other time.
    EXPECT_EQ(slides.waitFor(openings), openings);

    // The game starts as it always does: the board window replaces the
    // start window, and neither the About nor the Rules window comes back.
    x.clickIn(*start, kPlayersButton);
    // The start button's yellow ball comes up above the About label; until
    // then a click on its place would open the About window again.
    ASSERT_TRUE(shows(x, *start, QRect(280, 416, 80, 30), QColor(255, 255, 0)));
    x.clickIn(*start, kStartButton);
    EXPECT_TRUE(waitForOnly(x, kBoardClient));
    EXPECT_TRUE(x.visibleWindows(kAbout).empty());
    EXPECT_TRUE(x.visibleWindows(kRules).empty());
    EXPECT_TRUE(run.running());
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ScreensOnX,
                         ::testing::Values(Desktop{"NoWindowManager", e2e::XSession::Manager::None},
                                           Desktop{"Openbox", e2e::XSession::Manager::Openbox}),
                         [](const ::testing::TestParamInfo<Desktop> &info) { return std::string(info.param.name); });
