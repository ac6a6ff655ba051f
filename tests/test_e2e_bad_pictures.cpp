// The real game on a real X server with a window manager, given a bad
// picture file: it shows one message box that names the file and says what
// is wrong, waits for the player to answer it with a key press, and then
// ends with exit status 1 and the same report on stderr. While the box
// waits, nothing of the game moves.
#include "XSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kTitle = QStringLiteral("Kaskorn Flumox");

// A second connection to the test's X server, for what XSession does not
// read: which window has the focus, and what kind of window one is.
class XProbe {
public:
    explicit XProbe(const QString &display)
        : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~XProbe() { xcb_disconnect(m_connection); }
    XProbe(const XProbe &) = delete;
    XProbe &operator=(const XProbe &) = delete;

    // The window the window manager has given the focus to.
    std::optional<e2e::WindowId> activeWindow() const
    {
        const auto values = windows(m_root, "_NET_ACTIVE_WINDOW");
        if (values.empty() || values.front() == 0)
            return std::nullopt;
        return values.front();
    }

    bool isDialog(e2e::WindowId window) const
    {
        const xcb_atom_t dialog = atom("_NET_WM_WINDOW_TYPE_DIALOG");
        for (const std::uint32_t type : windows(window, "_NET_WM_WINDOW_TYPE"))
            if (type == dialog)
                return true;
        return false;
    }

    bool waitForFocus(e2e::WindowId window) const
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000) {
            if (activeWindow() == window)
                return true;
            QThread::msleep(20);
        }
        return false;
    }

private:
    xcb_atom_t atom(const char *name) const
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, std::uint16_t(std::strlen(name)), name),
                                  nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    std::vector<std::uint32_t> windows(xcb_window_t window, const char *property) const
    {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(m_connection,
                                   xcb_get_property(m_connection, 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 32),
                                   nullptr),
            &std::free);
        if (!reply || reply->format != 32)
            return {};
        const auto *values = static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()));
        return std::vector<std::uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
};

// The lines of the game's stderr that report a failure.
QStringList reports(const QString &standardError)
{
    QStringList found;
    for (const QString &line : standardError.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Cannot load the picture ")))
            found << line;
    return found;
}

void makeReadableByAll(const QString &path)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0) << qPrintable(path);
}

QString unprivilegedRunner()
{
    return QStringLiteral("setpriv");
}

QStringList unprivilegedArguments()
{
    return {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")};
}

// Whether this process can run a program as the unprivileged user.
bool canRunUnprivileged()
{
    if (::geteuid() != 0)
        return true;
    QProcess probe;
    probe.start(unprivilegedRunner(), unprivilegedArguments() << QStringLiteral("true"));
    return probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

struct Row {
    const char *name;
    // Puts the bad file in the place of redbl.bmp, the first picture the
    // game loads, in the run's folder.
    std::function<void(const QString &folder)> put;
    QString fault;  // %1 stands for the graphics folder
    bool asNobody = false;
};

void PrintTo(const Row &row, std::ostream *os)
{
    *os << row.name;
}

QString redbl(const QString &folder)
{
    return folder + QStringLiteral("/graphics/redbl.bmp");
}

void copyGraphics(const QString &folder)
{
    const QDir source(e2e::buildGraphics());
    QDir(folder).mkdir(QStringLiteral("graphics"));
    for (const QString &name : source.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(source.filePath(name), folder + QStringLiteral("/graphics/") + name));
}

void replaceRedbl(const QString &folder, const QByteArray &bytes)
{
    copyGraphics(folder);
    QFile::remove(redbl(folder));
    QFile file(redbl(folder));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

std::vector<Row> rows()
{
    return {
        {"FolderMissing", [](const QString &) {}, QStringLiteral("the folder %1 does not exist")},
        {"FileMissing",
         [](const QString &folder) {
             copyGraphics(folder);
             ASSERT_TRUE(QFile::remove(redbl(folder)));
         },
         QStringLiteral("the file does not exist")},
        {"Fifo",
         [](const QString &folder) {
             copyGraphics(folder);
             ASSERT_TRUE(QFile::remove(redbl(folder)));
             ASSERT_EQ(::mkfifo(QFile::encodeName(redbl(folder)).constData(), 0644), 0);
         },
         QStringLiteral("it is not a regular file")},
        {"Unreadable",
         [](const QString &folder) {
             copyGraphics(folder);
             makeReadableByAll(folder);
             ASSERT_EQ(::chmod(QFile::encodeName(redbl(folder)).constData(), 0), 0);
         },
         QStringLiteral("permission to read the file is denied"), true},
        {"PixelsCutByHalf",
         [](const QString &folder) {
             QFile good(e2e::buildGraphics() + QStringLiteral("/redbl.bmp"));
             ASSERT_TRUE(good.open(QIODevice::ReadOnly));
             const QByteArray bytes = good.readAll();
             // The pixels start where the header says; half of them go.
             const qsizetype start = qsizetype(std::uint8_t(bytes[10]) | std::uint8_t(bytes[11]) << 8);
             replaceRedbl(folder, bytes.left(start + (bytes.size() - start) / 2));
         },
         QStringLiteral("the bitmap's pixel data is cut short")},
        {"PngRenamed",
         [](const QString &folder) {
             QImage image(41, 41, QImage::Format_RGB32);
             image.fill(qRgb(220, 0, 0));
             copyGraphics(folder);
             ASSERT_TRUE(QFile::remove(redbl(folder)));
             ASSERT_TRUE(image.save(redbl(folder), "PNG"));
         },
         QStringLiteral("the file is not a Windows bitmap")},
    };
}

class BadPictureOnScreen : public testing::TestWithParam<Row> {};

} // namespace

TEST_P(BadPictureOnScreen, showsOneBoxThatWaitsForThePlayerThenEndsWithStatus1)
{
    const Row &row = GetParam();
    if (row.asNobody && !canRunUnprivileged())
        GTEST_SKIP() << "this process cannot run the game as an unprivileged user";
    e2e::XSession session(e2e::XSession::Manager::Openbox);
    XProbe probe(session.display());
    e2e::GameRun run(session);
    const QString folder = QDir(run.folder()).canonicalPath();
    row.put(folder);
    if (HasFatalFailure())
        return;
    if (row.asNobody && ::geteuid() == 0) {
        makeReadableByAll(folder);
        run.process().start(unprivilegedRunner(), unprivilegedArguments() << e2e::gameBinary());
        ASSERT_TRUE(run.process().waitForStarted());
    } else {
        run.start();
    }

    const auto box = session.waitForWindow(kTitle);
    ASSERT_TRUE(box.has_value()) << qPrintable(run.standardError());
    EXPECT_TRUE(probe.isDialog(*box));
    // The report comes before any window of the game.
    EXPECT_EQ(session.visibleWindows(kTitle).size(), 1u);
    ASSERT_TRUE(probe.waitForFocus(*box)) << "the box did not get the focus";
    // It waits for the player.
    QThread::msleep(300);
    EXPECT_TRUE(run.running());

    session.key(QStringLiteral("Return"));
    EXPECT_EQ(run.waitForExit(), 1);
    EXPECT_TRUE(session.waitForNoWindow(kTitle));
    const QString fault = row.fault.contains(QStringLiteral("%1")) ? row.fault.arg(folder + QStringLiteral("/graphics")) : row.fault;
    const QStringList said = reports(run.standardError());
    ASSERT_EQ(said.size(), 1) << qPrintable(said.join(QLatin1Char('\n')));
    EXPECT_EQ(said.front(), QStringLiteral("Cannot load the picture %1: %2.").arg(redbl(folder), fault));
}

INSTANTIATE_TEST_SUITE_P(Rows, BadPictureOnScreen, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });

namespace {

// The About label of the start window, in its client area.
const QRect kAboutLabel(280, 448, 73, 25);
const QPoint kPlayersButton(48 + 36, 424 + 36);

// Grabs `rect` every 100 ms for `milliseconds`.
std::vector<QImage> watch(const e2e::XSession &session, const QRect &rect, int milliseconds)
{
    std::vector<QImage> frames;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        frames.push_back(session.grab(rect));
        QThread::msleep(100);
    }
    return frames;
}

int distinct(const std::vector<QImage> &frames)
{
    std::vector<QImage> seen;
    for (const QImage &frame : frames)
        if (std::find(seen.begin(), seen.end(), frame) == seen.end())
            seen.push_back(frame);
    return int(seen.size());
}

} // namespace

TEST(BadPictureOnScreen, whileTheBoxWaitsTheFlashingStopsAndClicksDoNothing)
{
    e2e::XSession session(e2e::XSession::Manager::Openbox);
    XProbe probe(session.display());
    e2e::GameRun run(session);
    const QString folder = QDir(run.folder()).canonicalPath();
    copyGraphics(folder);
    const QString twoPlay = folder + QStringLiteral("/graphics/twoPlay.bmp");
    ASSERT_TRUE(QFile::resize(twoPlay, 100));
    run.start();

    const auto start = session.waitForWindow(kTitle);
    ASSERT_TRUE(start.has_value()) << qPrintable(run.standardError());
    ASSERT_TRUE(probe.waitForFocus(*start));
    const QRect label = kAboutLabel.translated(session.clientRect(*start).topLeft());
    // The About label flashes, one colour every half second.
    ASSERT_GE(distinct(watch(session, label, 1300)), 2);

    session.clickIn(*start, kPlayersButton);
    std::optional<e2e::WindowId> box;
    QElapsedTimer clock;
    clock.start();
    while (!box && clock.elapsed() < 10000) {
        for (const e2e::WindowId window : session.visibleWindows(kTitle))
            if (window != *start)
                box = window;
        QThread::msleep(20);
    }
    ASSERT_TRUE(box.has_value()) << qPrintable(run.standardError());
    ASSERT_TRUE(probe.waitForFocus(*box));
    // Out of the way of the label, so that the label can be watched.
    if (session.clientRect(*box).adjusted(-10, -40, 10, 10).intersects(label))
        session.xdotool({QStringLiteral("windowmove"), QString::number(*box), QStringLiteral("0"), QStringLiteral("0")});
    ASSERT_FALSE(session.clientRect(*box).adjusted(-10, -40, 10, 10).intersects(label));
    ASSERT_TRUE(probe.waitForFocus(*box));

    // A player clicks the players button again, and the label holds still
    // for three of the timer's half seconds.
    session.clickIn(*start, kPlayersButton);
    EXPECT_EQ(distinct(watch(session, label, 1600)), 1);
    EXPECT_TRUE(run.running());

    ASSERT_TRUE(probe.waitForFocus(*box));
    session.key(QStringLiteral("Return"));
    EXPECT_EQ(run.waitForExit(), 1);
    const QStringList said = reports(run.standardError());
    ASSERT_EQ(said.size(), 1) << qPrintable(said.join(QLatin1Char('\n')));
    EXPECT_TRUE(said.front().startsWith(QStringLiteral("Cannot load the picture %1: ").arg(twoPlay)))
        << qPrintable(said.front());
}
