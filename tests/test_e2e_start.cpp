// The real program started the way a hard user starts it: from folders
// whose names hold a backslash or bytes that are not UTF-8, from "/", from a
// folder that has gone or whose path is too long to name, with its standard
// descriptors closed or stderr a pipe nobody reads, without a display, and
// with arguments and a platform of Qt's own given. Each start either opens
// the start window, ends with one report and status 1, or, without a
// display, ends with one plain line and status 1; it never hangs or aborts.
#include "XSession.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <optional>
#include <ostream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

const QString kTitle = QStringLiteral("Kaskorn Flumox");
constexpr QSize kStartClient(683, 519);
constexpr int kVncPort = 5942;
// The start window's client area lies where it was designed to, and openbox
// keeps it there.
constexpr QPoint kDesignedPlace(4, 23);

// Where the program is started: a folder as given, or one that the
// program's own process enters and then removes, or one entered step by
// step until its path is longer than PATH_MAX.
enum class Folder { Given, Removed, TooLong };

enum class Stderr {
    File,        // captured, for the test to read
    Closed,      // 2>&-
    BrokenPipe,  // a pipe whose reading end is closed
    AllClosed,   // 0, 1 and 2 closed
};

enum class Outcome {
    StartWindow,  // the start window opens; its quit button ends the program
    Report,       // a message box reports the failure; answered, status 1
    PlainLine,    // one line on stderr and status 1, no window at all
};

struct Start {
    const char *name;
    const char *what;
    // Makes the folder to start in under `base` and gives its path.
    std::function<QByteArray(const QByteArray &base)> prepare;
    Folder folder = Folder::Given;
    Stderr stderrTo = Stderr::File;
    std::vector<std::string> arguments = {};
    std::vector<std::pair<std::string, std::optional<std::string>>> environment = {};  // set, or unset
    Outcome outcome = Outcome::StartWindow;
    QByteArray stderrHas = {};    // with `base` for "@"
    QByteArray stderrLacks = {};
};

void PrintTo(const Start &start, std::ostream *out)
{
    *out << start.what;
}

void makeFolder(const QByteArray &path)
{
    ASSERT_EQ(::mkdir(path.constData(), 0755), 0) << path.constData();
}

// The build's graphics, copied into `folder`.
void copyGraphics(const QByteArray &folder)
{
    makeFolder(folder + "/graphics");
    const QDir source(e2e::buildGraphics());
    for (const QString &name : source.entryList(QDir::Files)) {
        QFile in(source.filePath(name));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        const int fd = ::open((folder + "/graphics/" + QFile::encodeName(name)).constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
    }
}

std::function<QByteArray(const QByteArray &)> folderWithGraphics(const char *name)
{
    return [name](const QByteArray &base) {
        const QByteArray folder = base + '/' + name;
        makeFolder(folder);
        copyGraphics(folder);
        return folder;
    };
}

std::function<QByteArray(const QByteArray &)> emptyFolder(const char *name)
{
    return [name](const QByteArray &base) {
        const QByteArray folder = base + '/' + name;
        makeFolder(folder);
        return folder;
    };
}

// The program under test, started by fork and exec so that its descriptors
// and its folder can be anything.
class Launch {
public:
    Launch(const e2e::XSession &x, const Start &start, const QByteArray &folder, const QByteArray &log)
    {
        std::vector<std::string> environment;
        const QProcessEnvironment base = x.environment();
        for (const QString &key : base.keys()) {
            bool overridden = false;
            for (const auto &[name, value] : start.environment)
                overridden = overridden || key.toStdString() == name;
            if (!overridden)
                environment.push_back((key + QLatin1Char('=') + base.value(key)).toStdString());
        }
        for (const auto &[name, value] : start.environment) {
            if (value)
                environment.push_back(name + '=' + *value);
        }
        std::vector<std::string> arguments{e2e::gameBinary().toStdString()};
        arguments.insert(arguments.end(), start.arguments.begin(), start.arguments.end());

        m_pid = ::fork();
        if (m_pid == 0)
            becomeTheGame(start, folder, log, arguments, environment);
    }

    ~Launch()
    {
        if (!m_status) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    bool running()
    {
        poll();
        return !m_status;
    }

    // The exit status, or nothing while it runs or when a signal ended it.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout = 10s)
    {
        QElapsedTimer clock;
        clock.start();
        while (running() && clock.elapsed() < timeout.count())
            QThread::msleep(20);
        if (!m_status)
            return std::nullopt;
        if (!WIFEXITED(*m_status))
            return std::nullopt;
        return WEXITSTATUS(*m_status);
    }

    // How a process that did not exit ended.
    std::string howItEnded() const
    {
        if (!m_status)
            return "still running";
        if (WIFSIGNALED(*m_status))
            return "killed by signal " + std::to_string(WTERMSIG(*m_status));
        return "exit status " + std::to_string(WEXITSTATUS(*m_status));
    }

private:
    [[noreturn]] static void becomeTheGame(const Start &start, const QByteArray &folder, const QByteArray &log,
                                           const std::vector<std::string> &arguments,
                                           const std::vector<std::string> &environment)
    {
        if (::chdir(folder.constData()) != 0)
            ::_exit(120);
        if (start.folder == Folder::Removed && ::rmdir(folder.constData()) != 0)
            ::_exit(121);
        if (start.folder == Folder::TooLong) {
            const std::string step(200, 'd');
            for (int length = int(folder.size()); length <= PATH_MAX; length += int(step.size()) + 1) {
                if (::mkdir(step.c_str(), 0755) != 0 || ::chdir(step.c_str()) != 0)
                    ::_exit(122);
            }
        }
        switch (start.stderrTo) {
        case Stderr::File: {
            const int fd = ::open(log.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, STDERR_FILENO);
            ::close(fd);
            break;
        }
        case Stderr::Closed:
            ::close(STDERR_FILENO);
            break;
        case Stderr::BrokenPipe: {
            int ends[2];
            if (::pipe(ends) != 0)
                ::_exit(123);
            ::close(ends[0]);
            ::dup2(ends[1], STDERR_FILENO);
            ::close(ends[1]);
            break;
        }
        case Stderr::AllClosed:
            ::close(STDIN_FILENO);
            ::close(STDOUT_FILENO);
            ::close(STDERR_FILENO);
            break;
        }
        // A signal ignored here would be ignored in the game too.
        std::signal(SIGPIPE, SIG_DFL);
        std::vector<char *> argv;
        for (const std::string &a : arguments)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char *> envp;
        for (const std::string &e : environment)
            envp.push_back(const_cast<char *>(e.c_str()));
        envp.push_back(nullptr);
        ::execve(argv.front(), argv.data(), envp.data());
        ::_exit(127);
    }

    void poll()
    {
        int status = 0;
        if (!m_status && ::waitpid(m_pid, &status, WNOHANG) == m_pid)
            m_status = status;
    }

    pid_t m_pid = -1;
    std::optional<int> m_status;
};

// Waits for the one window of the game's title: the start window, or the
// report's box (any other size).
std::optional<e2e::WindowId> waitForGameWindow(const e2e::XSession &x, Launch &game, bool startWindow)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000 && game.running()) {
        const auto windows = x.visibleWindows(kTitle);
        if (windows.size() == 1 && (x.clientRect(windows.front()).size() == kStartClient) == startWindow)
            return windows.front();
        QThread::msleep(20);
    }
    return std::nullopt;
}

// Answers the report as a player does, with the Return key; the window
// manager gives the new box the focus, though perhaps not at once.
std::optional<int> answerReport(const e2e::XSession &x, Launch &game)
{
    for (int attempt = 0; attempt < 20 && game.running(); ++attempt) {
        x.key(QStringLiteral("Return"));
        if (const auto status = game.waitForExit(500ms))
            return status;
    }
    return game.waitForExit(1s);
}

bool listensOnLoopback(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

std::vector<Start> starts()
{
    const QByteArray noDirectory = "The current directory cannot be determined";
    return {
        {.name = "PlainFolder", .what = "a plain folder", .prepare = folderWithGraphics("plain")},
        // Its "b" inside "a" has no pictures; the folder named "a\b" has.
        {.name = "BackslashInFolderName", .what = "a backslash in the folder's name",
         .prepare = [](const QByteArray &base) {
             makeFolder(base + "/a");
             makeFolder(base + "/a/b");
             return folderWithGraphics("a\\b")(base);
         }},
        {.name = "FolderNameNotUtf8", .what = "a folder name that is not UTF-8", .prepare = folderWithGraphics("caf\xe9")},
        {.name = "FolderNameNotUtf8WithoutPictures", .what = "a folder name that is not UTF-8, without pictures", .prepare = emptyFolder("caf\xe9"),
         .outcome = Outcome::Report,
         .stderrHas = "Cannot load the picture @/caf\xe9/graphics/redbl.bmp: the folder @/caf\xe9/graphics does not exist."},
        {.name = "StartedFromRoot", .what = "started from /", .prepare = [](const QByteArray &) { return QByteArray("/"); },
         .outcome = Outcome::Report, .stderrHas = "Cannot load the picture /graphics/redbl.bmp:",
         .stderrLacks = "//graphics"},
        {.name = "FolderRemoved", .what = "a folder removed after entering it", .prepare = emptyFolder("gone"),
         .folder = Folder::Removed, .outcome = Outcome::Report, .stderrHas = noDirectory,
         .stderrLacks = "/graphics"},
        {.name = "PathLongerThanPathMax", .what = "a folder whose path is longer than PATH_MAX", .prepare = emptyFolder("deep"),
         .folder = Folder::TooLong, .outcome = Outcome::Report, .stderrHas = noDirectory,
         .stderrLacks = "/graphics"},
        {.name = "StderrClosed", .what = "stderr closed, without pictures", .prepare = emptyFolder("closed"), .stderrTo = Stderr::Closed,
         .outcome = Outcome::Report},
        {.name = "AllStandardDescriptorsClosed", .what = "stdin, stdout and stderr closed, without pictures", .prepare = emptyFolder("allclosed"),
         .stderrTo = Stderr::AllClosed, .outcome = Outcome::Report},
        {.name = "StderrPipeNobodyReads", .what = "stderr a pipe nobody reads, without pictures", .prepare = emptyFolder("pipe"),
         .stderrTo = Stderr::BrokenPipe, .outcome = Outcome::Report},
        {.name = "StderrPipeNobodyReadsWithPictures", .what = "stderr a pipe nobody reads, with pictures", .prepare = folderWithGraphics("pipe"),
         .stderrTo = Stderr::BrokenPipe},
        {.name = "NoDisplaySet", .what = "no DISPLAY", .prepare = folderWithGraphics("nodisplay"), .environment = {{"DISPLAY", std::nullopt}},
         .outcome = Outcome::PlainLine,
         .stderrHas = "Kaskorn Flumox cannot start: it cannot reach an X display: DISPLAY is not set.\n"},
        {.name = "DisplayNobodyAnswers", .what = "a display nobody answers", .prepare = folderWithGraphics("nobody"),
         .environment = {{"DISPLAY", ":4242"}}, .outcome = Outcome::PlainLine,
         .stderrHas = "Kaskorn Flumox cannot start: it cannot reach the X display \":4242\".\n"},
        {.name = "QtArguments", .what = "Qt's -geometry, -stylesheet and -platform", .prepare = folderWithGraphics("arguments"),
         .arguments = {"-geometry", "300x200+400+300", "-stylesheet", "magenta.qss", "-platform", "offscreen"}},
        {.name = "PlatformOffscreenAsked", .what = "QT_QPA_PLATFORM=offscreen", .prepare = folderWithGraphics("offscreen"),
         .environment = {{"QT_QPA_PLATFORM", "offscreen"}}},
        {.name = "PlatformVncAsked", .what = "QT_QPA_PLATFORM=vnc", .prepare = folderWithGraphics("vnc"),
         .environment = {{"QT_QPA_PLATFORM", "vnc:port=" + std::to_string(kVncPort)}}},
    };
}

QByteArray readAll(const QByteArray &path)
{
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class StartAnywhere : public ::testing::TestWithParam<Start> {};

TEST_P(StartAnywhere, opensTheGameOrEndsWithOneReportAndStatusOne)
{
    const Start &start = GetParam();
    SCOPED_TRACE(start.what);
    ASSERT_FALSE(QFile::exists(QStringLiteral("/graphics"))) << "this machine has a /graphics folder";
    ASSERT_FALSE(QFile::exists(QStringLiteral("/tmp/.X11-unix/X4242")));
    e2e::XSession x(e2e::XSession::Manager::Openbox);
    QTemporaryDir top;
    const QByteArray base = QFile::encodeName(top.path());
    const QByteArray folder = start.prepare(base);
    // A style sheet that would paint every window magenta, were it read.
    QFile sheet(QFile::decodeName(folder) + QStringLiteral("/magenta.qss"));
    if (start.folder == Folder::Given && folder != "/" && sheet.open(QIODevice::WriteOnly))
        sheet.write("* { background: rgb(255, 0, 255); color: rgb(255, 0, 255); }");
    sheet.close();
    const QByteArray log = base + "/stderr.log";

    Launch game(x, start, folder, log);
    switch (start.outcome) {
    case Outcome::StartWindow: {
        const auto window = waitForGameWindow(x, game, true);
        ASSERT_TRUE(window) << "no start window on the X display: " << game.howItEnded();
        // Sized (the wait checks it), placed and painted black as designed.
        const QRect client = x.clientRect(*window);
        EXPECT_EQ(client.topLeft(), kDesignedPlace);
        const QImage shot = x.grab(client);
        EXPECT_EQ(shot.pixel(5, client.height() - 5) & 0xffffff, 0u) << "the window is not black";
        EXPECT_FALSE(listensOnLoopback(kVncPort));
        x.clickIn(*window, QPoint(544 + 40, 416 + 40));  // its quit button
        EXPECT_EQ(game.waitForExit(), 0) << game.howItEnded();
        break;
    }
    case Outcome::Report:
        ASSERT_TRUE(waitForGameWindow(x, game, false)) << "no report came up: " << game.howItEnded();
        EXPECT_EQ(answerReport(x, game), 1) << game.howItEnded();
        break;
    case Outcome::PlainLine:
        EXPECT_EQ(game.waitForExit(), 1) << game.howItEnded();
        EXPECT_TRUE(x.visibleWindows(kTitle).empty());
        break;
    }
    if (start.stderrTo == Stderr::File) {
        const QByteArray errors = readAll(log);
        QByteArray has = start.stderrHas;
        has.replace('@', base);
        // Without a display, that one line is all there is.
        if (start.outcome == Outcome::PlainLine) {
            EXPECT_EQ(errors, has);
        }
        EXPECT_TRUE(errors.contains(has)) << errors.constData();
        if (!start.stderrLacks.isEmpty()) {
            EXPECT_FALSE(errors.contains(start.stderrLacks)) << errors.constData();
        }
        if (start.outcome != Outcome::StartWindow) {
            EXPECT_EQ(errors.count("Kaskorn Flumox cannot start") + errors.count("Cannot load")
                          + errors.count("cannot be determined"),
                      1)
                << errors.constData();
        }
    }
    // The deep folder is beyond what Qt's removal can name.
    QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), top.path()});
}

INSTANTIATE_TEST_SUITE_P(Starts, StartAnywhere, ::testing::ValuesIn(starts()),
                         [](const ::testing::TestParamInfo<Start> &info) { return std::string(info.param.name); });
