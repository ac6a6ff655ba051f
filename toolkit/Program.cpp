// The program's life: the conditions it starts in, creation of the
// application, ownership of the windows, and its two endings.
#include "toolkit/Program.h"

#include "toolkit/Form.h"

#include <QMessageBox>

#include <xcb/xcb.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace toolkit {

namespace {

Program *g_current = nullptr;
bool g_failing = false;
// False when no descriptor could be put in the place of a closed stderr:
// whatever takes descriptor 2 later is not ours to write to.
bool g_stderrOurs = true;
QtMessageHandler g_qtHandler = nullptr;
QByteArray g_platformDescription;

// Writes a line to stderr, whatever stderr is: a failed write (a pipe
// nobody reads, a full disk) is not a failure of the game.
void writeLine(const QByteArray &line)
{
    if (!g_stderrOurs)
        return;
    const QByteArray bytes = line + '\n';
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(STDERR_FILENO, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        done += written;
    }
}

// A program started with a standard descriptor closed would hand that
// number to the next file it opens: the X connection, say, which a report
// on stderr would then corrupt. /dev/null takes each closed one first. A
// reader gone from the pipe that is stderr makes a write fail instead of
// killing the program.
void guardStandardDescriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number is this one, as those below it are open.
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened != fd && fd == STDERR_FILENO)
            g_stderrOurs = false;
    }
    std::signal(SIGPIPE, SIG_IGN);
}

[[noreturn]] void cannotStart(const QByteArray &why)
{
    writeLine("Kaskorn Flumox cannot start: " + why);
    std::_Exit(1);
}

// Qt ends a program whose platform cannot start with an abort; ours ends
// with one plain line and status 1.
void startupMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg)
        cannotStart(g_platformDescription + ": " + message.section(QLatin1Char('\n'), 0, 0).toLocal8Bit());
    g_qtHandler(type, context, message);
}

// Qt's xcb platform aborts when no X server answers; asking first lets the
// players read which display was tried.
void requireDisplay()
{
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display)
        cannotStart("it cannot reach an X display: DISPLAY is not set.");
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!reached)
        cannotStart(QByteArray("it cannot reach the X display \"") + display + "\".");
    g_platformDescription = QByteArray("the X display \"") + display + '"';
}

char g_name[] = "kaskorn-flumox";
char g_platformSwitch[] = "-platform";
char g_xcb[] = "xcb";
char g_offscreen[] = "offscreen";

} // namespace

Program::Start::Start(Platform platform)
    : argc(3)
    , argv{g_name, g_platformSwitch, platform == Platform::X11 ? g_xcb : g_offscreen, nullptr}
{
    guardStandardDescriptors();
    if (platform == Platform::X11)
        requireDisplay();
    else
        g_platformDescription = "the offscreen platform";
    g_qtHandler = qInstallMessageHandler(startupMessage);
}

Program::Program(Platform platform)
    : m_start(platform)
    , m_app(m_start.argc, m_start.argv.data())
{
    qInstallMessageHandler(g_qtHandler);
    g_current = this;
    // Windows are hidden, never closed; hiding the last one shown must not
    // end the program behind the players' backs.
    QApplication::setQuitOnLastWindowClosed(false);
    // glibc gives a large block its own mapping and unmaps it when freed,
    // but each such free raises the size it counts as large, up to 32 MB.
    // After one huge picture has come and gone, the next ones would be
    // decoded on the heap, which keeps what is freed: a fixed threshold
    // (glibc's usual 128 KiB) hands every huge picture back at once.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

Program::~Program()
{
    // Windows go before the application they live in.
    while (!m_windows.empty())
        m_windows.pop_back();
    g_current = nullptr;
}

int Program::run()
{
    return QApplication::exec();
}

Program &Program::current()
{
    return *g_current;
}

void Program::adopt(std::unique_ptr<Form> window)
{
    m_windows.push_back(std::move(window));
}

Form *Program::find(QStringView name) const
{
    for (const auto &window : m_windows) {
        if (window->objectName() == name)
            return window.get();
    }
    return nullptr;
}

void endProgram()
{
    std::fflush(nullptr);
    std::_Exit(0);
}

void fail(const QByteArray &report)
{
    // A second failure while the first report is on screen ends the program
    // at once: the players get one report, never a pile of them.
    if (g_failing)
        std::_Exit(1);
    g_failing = true;
    writeLine(report);
    // The box turns the event loop while it waits; failing() keeps every
    // handler of the game quiet meanwhile.
    if (QApplication::instance()) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Kaskorn Flumox"), QString::fromLocal8Bit(report),
                        QMessageBox::Ok);
        box.exec();
    }
    std::fflush(nullptr);
    std::_Exit(1);
}

void fail(const QString &message)
{
    fail(message.toLocal8Bit());
}

bool failing()
{
    return g_failing;
}

FilePath currentDirectory()
{
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer)) {
        const int error = errno;
        const QString why = error == ENOENT ? QStringLiteral("it no longer exists")
            : error == ERANGE || error == ENAMETOOLONG ? QStringLiteral("its path is too long")
                                                       : QString::fromLocal8Bit(std::strerror(error));
        fail(QStringLiteral("The current directory cannot be determined (%1), so the game cannot find its pictures.")
                 .arg(why));
    }
    return FilePath::fromNative(QByteArray(buffer));
}

Form &formNamed(QStringView name)
{
    Form *window = Program::current().find(name);
    if (!window)
        fail(QStringLiteral("The window %1 does not exist.").arg(name));
    return *window;
}

} // namespace toolkit
