// A real X server for the end-to-end tests: Xvfb on a display of its own,
// optionally with a window manager (openbox or IceWM), the game's real
// binary running on it, and the means to find its windows, click them as a
// player does and read back the pixels on the screen.
#pragma once

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

struct xcb_connection_t;

namespace e2e {

using WindowId = std::uint32_t;

class XSession {
public:
    enum class Manager { None, Openbox, IceWM };
    explicit XSession(Manager manager = Manager::None);
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    QString display() const { return m_display; }
    QProcessEnvironment environment() const;

    // Visible top-level windows whose title is exactly `title`.
    std::vector<WindowId> visibleWindows(const QString &title) const;
    // Waits for exactly one visible window of that title.
    std::optional<WindowId> waitForWindow(const QString &title, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Waits until no window of that title is visible.
    bool waitForNoWindow(const QString &title, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // The client area of a window, in screen coordinates.
    QRect clientRect(WindowId window) const;
    // The window with the frame that the window manager puts round it
    // (_NET_FRAME_EXTENTS); the client area where it has no frame.
    QRect frameRect(WindowId window) const;
    // The pixels on the screen in that rectangle.
    QImage grab(const QRect &rect) const;
    // A property of a window as 32-bit values (empty when absent).
    std::vector<std::uint32_t> property32(WindowId window, const char *name) const;
    // The X server's atom of that name.
    std::uint32_t atom(const char *name) const;

    // A left click at a point of the screen, by xdotool as a player's mouse.
    void click(QPoint screenPoint) const;
    // A click at a point of a window's client area.
    void clickIn(WindowId window, QPoint clientPoint) const;
    // Keys as xdotool names them, for instance "Return" or "alt+F4".
    void key(const QString &keys) const;
    void xdotool(const QStringList &arguments) const;

    // Asks the window manager to close a window, as a pager or a taskbar
    // does (_NET_CLOSE_WINDOW to the root window).
    void requestClose(WindowId window) const;
    // Sends the window the WM_DELETE_WINDOW message straight, as a window
    // manager does when the players close it.
    void sendDeleteWindow(WindowId window) const;
    // Kills the X server under the running clients: every connection to it
    // breaks at once.
    void killServer();

private:
    void startServer();
    void startManager(Manager manager);

    pid_t m_server = 0;
    QProcess m_manager;
    QTemporaryDir m_managerHome;
    QString m_display;
    xcb_connection_t *m_connection = nullptr;
};

// The window manager's name, for the names of tests and their reports.
const char *managerName(XSession::Manager manager);
void PrintTo(XSession::Manager manager, std::ostream *out);

// The game's real binary, run in a folder of its own that holds (a copy of)
// the built graphics folder, or whatever a test puts there.
class GameRun {
public:
    explicit GameRun(const XSession &session);
    ~GameRun();

    QString folder() const { return m_folder.path(); }
    // Copies the build's graphics folder into the run's folder.
    void copyGraphics() const;
    void start();
    // Waits for the program to end and gives its exit status, or -1 if it
    // is still running or did not end normally.
    int waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    QString standardError();
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    QProcess &process() { return m_process; }

private:
    const XSession &m_session;
    QTemporaryDir m_folder;
    QProcess m_process;
};

// The build's graphics folder, the game binary, and the folder where the
// tests leave screenshots for a reviewer.
QString buildGraphics();
QString gameBinary();
QString screenshotFolder();

} // namespace e2e
