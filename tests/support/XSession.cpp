// Xvfb, openbox or IceWM, and xdotool, driven from the tests; window
// lookups and screen reads go straight to the X server through xcb.
#include "XSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

namespace {

// Runs a private X server, with or without a window manager, and the game as a process inside it.
// XSession starts Xvfb, learns its display number, connects to it and then starts the manager;
// environment() carries that display to the manager, to xdotool and to GameRun. Windows are found
// by title in the server's window tree and waited for by polling, input goes in through xdotool,
// and close requests are sent as X events. GameRun takes its environment from a session when it is
// built, so the session has to be up first.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Takes ownership of a reply, which xcb allocates with malloc. The calls here pass no error
// pointer, so a failed request shows as a null reply, and callers must test for it before reading.
template <class T>
Reply<T> reply(T *raw)
{
    return Reply<T>(raw, &std::free);
}

// The 0 asks the server to create the atom if nobody has yet. startManager relies on this: it can
// look up a property name before the manager has ever used it and still poll for the right atom.
xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    auto r = reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QString windowTitle(xcb_connection_t *c, xcb_window_t w)
{
    static const xcb_atom_t netName = internAtom(c, "_NET_WM_NAME");
    for (xcb_atom_t property : {netName, xcb_atom_t(XCB_ATOM_WM_NAME)}) {
        auto r = reply(xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
        if (r && xcb_get_property_value_length(r.get()) > 0)
            return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(r.get())), xcb_get_property_value_length(r.get()));
    }
    return {};
}

// A window can vanish between being listed and being asked about; the null reply then counts as
// not viewable.
bool viewable(xcb_connection_t *c, xcb_window_t w)
{
    auto r = reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
    return r && r->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Walks the tree below `w`; a window manager puts client windows inside frames.
void collect(xcb_connection_t *c, xcb_window_t w, const QString &title, bool parentViewable, std::vector<WindowId> &out)
{
    auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
    if (!tree)
        return;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t child = children[i];
        // A match ends the descent, so windows nested inside it under the same title are not
        // counted again. Below a hidden window the walk goes on, but shown stays false all the way
        // down and nothing there can match.
        const bool shown = parentViewable && viewable(c, child);
        if (shown && windowTitle(c, child) == title)
            out.push_back(child);
        else
            collect(c, child, title, shown, out);
    }
}

void waitABit()
{
    QThread::msleep(20);
}

void writeFile(const QString &path, const char *text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) < 0)
        throw std::runtime_error("cannot write " + path.toStdString());
}

// IceWM with a configuration of the session's own, so that nothing of the
// machine's (a user's theme, a taskbar, startup programs) comes in. icewm
// alone runs no startup programs; icewm-session would.
//
// The theme is Debian's default, less the depth (raise and lower) button
// that it adds to every title bar: no hint of a window governs that button,
// while every other one IceWM draws (window menu, close, minimise,
// maximise, and hide and roll-up with minimise) follows the window's Motif
// hints, and those are what the tests look at.
void configureIceWM(const QString &folder)
{
    writeFile(folder + QStringLiteral("/theme"), "Theme=\"default/default.theme\"\n");
    writeFile(folder + QStringLiteral("/preferences"), "ShowTaskBar=0\n");
    // This setting goes in prefoverride because IceWM applies that file after the theme; in
    // preferences the theme's own button list would win.
    writeFile(folder + QStringLiteral("/prefoverride"), "TitleButtonsLeft=\"s\"\n");
}

} // namespace

// The server must come first: the manager needs its display number, and startManager watches for
// the manager over the connection that startServer opens.
XSession::XSession(Manager manager)
{
    startServer();
    if (manager != Manager::None)
        startManager(manager);
}

XSession::~XSession()
{
    if (m_connection)
        xcb_disconnect(m_connection);
    // The manager is stopped while its server still runs. It gets two seconds to leave by itself
    // before it is killed.
    if (m_manager.state() != QProcess::NotRunning) {
        m_manager.terminate();
        if (!m_manager.waitForFinished(2000)) {
            m_manager.kill();
            m_manager.waitForFinished(2000);
        }
    }
    // After killServer this is 0, and kill with process number 0 would signal the test's whole
    // process group. waitpid collects the child so that no zombie is left.
    if (m_server > 0) {
        ::kill(m_server, SIGTERM);
        ::waitpid(m_server, nullptr, 0);
    }
}

// Xvfb picks a free display itself and writes its number to the pipe, so sessions running side by
// side do not compete for a fixed one.
void XSession::startServer()
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        throw std::runtime_error("pipe failed");
    m_server = ::fork();
    if (m_server == 0) {
        ::close(pipeFds[0]);
        // The child keeps the write end open across exec and passes its number to Xvfb as text. If
        // exec fails, the child exits at once and that end closes.
        const std::string fd = std::to_string(pipeFds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                 "-noreset", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // The parent has closed its own write end, so if the child dies early, read reports the end of
    // the pipe instead of blocking, and number stays empty.
    std::string number;
    char ch;
    while (::read(pipeFds[0], &ch, 1) == 1 && ch != '\n')
        number += ch;
    ::close(pipeFds[0]);
    if (number.empty())
        throw std::runtime_error("Xvfb did not start");
    // A number read as "7" becomes the display name ":7".
    m_display = QStringLiteral(":") + QString::fromStdString(number);
    m_connection = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
    // xcb_connect does not return null on failure, so the connection has to be asked for its error
    // state.
    if (xcb_connection_has_error(m_connection))
        throw std::runtime_error("cannot connect to Xvfb");
}

void XSession::startManager(Manager manager)
{
    QProcessEnvironment env = environment();
    if (manager == Manager::Openbox) {
        m_manager.setProcessEnvironment(env);
        m_manager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    } else {
        const QString config = m_managerHome.filePath(QStringLiteral("icewm"));
        QDir().mkpath(config);
        configureIceWM(config);
        // HOME, the private configuration folder and the unset XDG_CONFIG_HOME together steer
        // IceWM away from the user's own settings.
        env.insert(QStringLiteral("HOME"), m_managerHome.path());
        env.insert(QStringLiteral("ICEWM_PRIVCFG"), config);
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        m_manager.setProcessEnvironment(env);
        m_manager.start(QStringLiteral("icewm"), {});
    }
    if (!m_manager.waitForStarted())
        throw std::runtime_error(m_manager.program().toStdString() + " cannot be run");
    // waitForStarted says no more than that the program was launched. A manager that follows the
    // EWMH standard sets this property on the root window once it is in charge, so its arrival is
    // what ends the wait.
    const xcb_atom_t check = internAtom(m_connection, "_NET_SUPPORTING_WM_CHECK");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        auto r = reply(xcb_get_property_reply(m_connection, xcb_get_property(m_connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
        // One window id is 4 bytes; a property not yet set has length 0, and the loop goes on for
        // up to ten seconds.
        if (r && xcb_get_property_value_length(r.get()) == 4)
            return;
        waitABit();
    }
    throw std::runtime_error(m_manager.program().toStdString() + " did not start");
}

// The test's own environment pointed at this server. QT_QPA_PLATFORM and WAYLAND_DISPLAY are
// dropped because either could lead a Qt program away from the X display, and its windows would
// then not appear here.
QProcessEnvironment XSession::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

std::vector<WindowId> XSession::visibleWindows(const QString &title) const
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    std::vector<WindowId> found;
    collect(m_connection, root, title, true, found);
    return found;
}

// Succeeds when exactly one window has the title; none or several both keep it waiting. The loop
// looks before it checks the clock, so even a timeout of zero gets one look.
std::optional<WindowId> XSession::waitForWindow(const QString &title, std::chrono::milliseconds timeout) const
{
    QElapsedTimer clock;
    clock.start();
    do {
        const auto found = visibleWindows(title);
        if (found.size() == 1)
            return found.front();
        waitABit();
    } while (clock.elapsed() < timeout.count());
    return std::nullopt;
}

bool XSession::waitForNoWindow(const QString &title, std::chrono::milliseconds timeout) const
{
    QElapsedTimer clock;
    clock.start();
    do {
        if (visibleWindows(title).empty())
            return true;
        waitABit();
    } while (clock.elapsed() < timeout.count());
    return false;
}

QRect XSession::clientRect(WindowId window) const
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    auto geometry = reply(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    // The geometry's own position is relative to the parent, which may be a manager's frame, so
    // the window's corner (0, 0) is translated to root coordinates instead. The size does come
    // from the geometry.
    auto origin = reply(xcb_translate_coordinates_reply(m_connection, xcb_translate_coordinates(m_connection, window, root, 0, 0), nullptr));
    if (!geometry || !origin)
        return {};
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

QRect XSession::frameRect(WindowId window) const
{
    const QRect client = clientRect(window);
    const auto extents = property32(window, "_NET_FRAME_EXTENTS");  // left, right, top, bottom
    if (extents.size() != 4)
        return client;
    // With a client of 300 x 200 at (100, 120) and extents 4, 4, 24, 4, the frame is 308 x 228 at
    // (96, 96). Without four extents, as when no manager sets them, the client rectangle stands
    // for the frame.
    return client.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
}

// Reads the root window, so the picture holds whatever is on screen there, other windows included.
// A rectangle reaching outside the screen makes the request fail and gives a null image.
QImage XSession::grab(const QRect &rect) const
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    auto image = reply(xcb_get_image_reply(m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(rect.x()), int16_t(rect.y()),
                      uint16_t(rect.width()), uint16_t(rect.height()), ~0u), nullptr));
    if (!image)
        return {};
    // Xvfb at depth 24 keeps 32 bits per pixel, blue first.
    const QImage view(xcb_get_image_data(image.get()), rect.width(), rect.height(), rect.width() * 4, QImage::Format_RGB32);
    // view merely points into the reply, which is freed on return; the copy owns its pixels.
    return view.copy();
}

// Reads at most 64 values. The length comes back in bytes, so 16 bytes make four values. A missing
// property, or one of another format, gives an empty list.
std::vector<std::uint32_t> XSession::property32(WindowId window, const char *name) const
{
    auto r = reply(xcb_get_property_reply(m_connection,
        xcb_get_property(m_connection, 0, window, internAtom(m_connection, name), XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr));
    if (!r || r->format != 32)
        return {};
    const auto *values = static_cast<const std::uint32_t *>(xcb_get_property_value(r.get()));
    return std::vector<std::uint32_t>(values, values + xcb_get_property_value_length(r.get()) / 4);
}

std::uint32_t XSession::atom(const char *name) const
{
    return internAtom(m_connection, name);
}

// Blocks until the tool has ended, or for ten seconds at most, so that successive inputs keep
// their order.
void XSession::xdotool(const QStringList &arguments) const
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(10000);
}

void XSession::click(QPoint screenPoint) const
{
    xdotool({QStringLiteral("mousemove"), QString::number(screenPoint.x()), QString::number(screenPoint.y()),
             QStringLiteral("click"), QStringLiteral("1")});
}

// The window's position is read anew for each click, so a window that has moved is still hit in
// the right place.
void XSession::clickIn(WindowId window, QPoint clientPoint) const
{
    click(clientRect(window).topLeft() + clientPoint);
}

void XSession::key(const QString &keys) const
{
    xdotool({QStringLiteral("key"), keys});
}

// Asks the window manager to close the window: the event names the window but goes to the root,
// with the masks under which a manager listens there. It therefore needs a manager, unlike
// sendDeleteWindow.
void XSession::requestClose(WindowId window) const
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = internAtom(m_connection, "_NET_CLOSE_WINDOW");
    event.data.data32[0] = XCB_CURRENT_TIME;
    event.data.data32[1] = 2; // from a pager: the players' own request
    xcb_send_event(m_connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    // xcb buffers requests, and no reply is awaited here that would push this one out.
    xcb_flush(m_connection);
}

void XSession::sendDeleteWindow(WindowId window) const
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = internAtom(m_connection, "WM_PROTOCOLS");
    event.data.data32[0] = internAtom(m_connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // Sent straight to the window with an empty event mask, which delivers it to the client that
    // created the window, with no manager involved.
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    xcb_flush(m_connection);
}

// Ends the server without warning, as a crash would. Setting m_server to 0 keeps a second call and
// the destructor from signalling a process number that is no longer ours; the connection is left
// for the destructor to close.
void XSession::killServer()
{
    if (m_server <= 0)
        return;
    ::kill(m_server, SIGKILL);
    ::waitpid(m_server, nullptr, 0);
    m_server = 0;
}

const char *managerName(XSession::Manager manager)
{
    switch (manager) {
    case XSession::Manager::None:
        return "NoWindowManager";
    case XSession::Manager::Openbox:
        return "Openbox";
    case XSession::Manager::IceWM:
        return "IceWM";
    }
    return "?";
}

// GoogleTest finds this by argument lookup and prints the manager's name for a test parameter
// instead of its raw value.
void PrintTo(XSession::Manager manager, std::ostream *out)
{
    *out << managerName(manager);
}

GameRun::GameRun(const XSession &session)
    : m_session(session)
{
    m_process.setProcessEnvironment(session.environment());
    m_process.setWorkingDirectory(m_folder.path());
}

GameRun::~GameRun()
{
    // A game still running is killed rather than asked to close, so a test that failed halfway
    // leaves no process behind.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

// Copies the plain files of the graphics folder, not its subfolders. QFile::copy does not
// overwrite, so a file already in place is kept.
void GameRun::copyGraphics() const
{
    const QDir source(buildGraphics());
    QDir(m_folder.path()).mkdir(QStringLiteral("graphics"));
    for (const QString &name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), m_folder.path() + QStringLiteral("/graphics/") + name);
}

void GameRun::start()
{
    m_process.start(gameBinary(), {});
    m_process.waitForStarted();
}

int GameRun::waitForExit(std::chrono::milliseconds timeout)
{
    // waitForFinished also returns false when the process had ended before the call, so the state
    // decides whether this was a real timeout. A crash gives -1 as well, like a timeout.
    if (!m_process.waitForFinished(int(timeout.count())) && m_process.state() != QProcess::NotRunning)
        return -1;
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

// Reading empties the buffer: a second call returns just what was written since the first.
QString GameRun::standardError()
{
    return QString::fromLocal8Bit(m_process.readAllStandardError());
}

QString buildGraphics()
{
    return QStringLiteral(KASKORN_BUILD_DIR "/graphics");
}

QString gameBinary()
{
    return QStringLiteral(KASKORN_GAME_BINARY);
}

QString screenshotFolder()
{
    const QString folder = QStringLiteral(KASKORN_BUILD_DIR "/screenshots");
    QDir().mkpath(folder);
    return folder;
}

} // namespace e2e
