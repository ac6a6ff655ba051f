// Start-up as a player sees it: how long the game takes from exec to the
// first paint of its start window on an X server, and how much memory it
// holds by then, side by side with the bare Qt window (bare_qt), the two
// started in turn on one Xvfb of our own. Plain xcb, no Qt, so that the
// watcher itself stays light.
//
// The watcher listens for MapNotify on the root window, so the map is timed
// to the event. Qt's windows have no background of their own and the root
// is black (-br), so the window shows black until the program has drawn
// into it: "first paint" is the first time the window's pixels, read back
// with GetImage every quarter millisecond, hold anything that is not black.
// Both windows draw something coloured in their first frame (the title
// picture, the label and the counter). VmHWM is read at that moment.
//
// Usage: bench_startup [runs [other binaries...]]
// 15 runs of each by default, after one warm-up each; other binaries, such
// as a variant of the game under trial, join the rotation and the table.
#include "PeakMemory.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTimeout = std::chrono::seconds(20);

double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Candidate {
    const char *name;
    const char *binary;
};

struct Sample {
    double mapMs = 0;
    double paintMs = 0;
    long peakKiB = 0;
};

// An Xvfb of our own, numbered by itself (-displayfd), so that parallel runs
// and other sessions never share it.
class Xvfb {
public:
    Xvfb()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            throw std::runtime_error("pipe failed");
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-br", "-nolisten",
                     "tcp", static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (number.empty())
            throw std::runtime_error("Xvfb did not start");
        m_display = ":" + number;
    }
    ~Xvfb()
    {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    Xvfb(const Xvfb &) = delete;
    Xvfb &operator=(const Xvfb &) = delete;

    const std::string &display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// A program started for one run; it never outlives the run, whatever happens.
struct Child {
    explicit Child(pid_t started)
        : pid(started)
    {
    }
    ~Child() { end(); }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    void end()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            pid = -1;  // reaped: the number may soon be another process's
        }
    }

    pid_t pid;
};

template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

class Watcher {
public:
    explicit Watcher(const std::string &display)
        : m_display(display)
    {
        m_connection = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(m_connection))
            throw std::runtime_error("cannot connect to Xvfb");
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_pidAtom = internAtom("_NET_WM_PID");
        xcb_flush(m_connection);

        char folder[] = "/tmp/kaskorn-bench-XXXXXX";
        if (!::mkdtemp(folder))
            throw std::runtime_error("cannot make a runtime folder");
        m_runtimeDir = folder;
    }
    ~Watcher()
    {
        xcb_disconnect(m_connection);
        ::rmdir(m_runtimeDir.c_str());
    }
    Watcher(const Watcher &) = delete;
    Watcher &operator=(const Watcher &) = delete;

    Sample launch(const Candidate &candidate)
    {
        Sample sample;
        const Clock::time_point start = Clock::now();
        Child child(::fork());
        if (child.pid == 0)
            execCandidate(candidate);

        const pid_t pid = child.pid;
        const xcb_window_t window = waitForMap(pid);
        sample.mapMs = millisecondsBetween(start, Clock::now());
        sample.paintMs = millisecondsBetween(start, waitForContent(window));
        sample.peakKiB = bench::peakResidentKiB(std::to_string(pid));
        child.end();
        waitForDestroy(window);
        return sample;
    }

private:
    [[noreturn]] void execCandidate(const Candidate &candidate)
    {
        if (::chdir(KASKORN_BUILD_DIR) != 0)
            ::_exit(126);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::setenv("DISPLAY", m_display.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("XDG_RUNTIME_DIR", m_runtimeDir.c_str(), 1);
        ::execl(candidate.binary, candidate.binary, static_cast<char *>(nullptr));
        ::_exit(127);
    }

    xcb_atom_t internAtom(const char *name)
    {
        const auto cookie = xcb_intern_atom(m_connection, 0, std::uint16_t(std::strlen(name)), name);
        ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_connection, cookie, nullptr), &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    pid_t windowPid(xcb_window_t window)
    {
        const auto cookie = xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1);
        ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection, cookie, nullptr), &std::free);
        if (!reply || xcb_get_property_value_length(reply.get()) != 4)
            return -1;
        return pid_t(*static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get())));
    }

    // The next event, or nothing once `deadline` has passed.
    ReplyPtr<xcb_generic_event_t> nextEvent(Clock::time_point deadline)
    {
        for (;;) {
            if (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
                return {event, &std::free};
            if (xcb_connection_has_error(m_connection))
                throw std::runtime_error("lost the X connection");
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return {nullptr, &std::free};
            pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&fd, 1, int(left.count()));
        }
    }

    xcb_window_t waitForMap(pid_t pid)
    {
        const Clock::time_point deadline = Clock::now() + kTimeout;
        while (auto event = nextEvent(deadline)) {
            if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
                continue;
            const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event.get());
            if (!map->override_redirect && windowPid(map->window) == pid)
                return map->window;
        }
        throw std::runtime_error("the window was never mapped");
    }

    Clock::time_point waitForContent(xcb_window_t window)
    {
        const auto geometryCookie = xcb_get_geometry(m_connection, window);
        ReplyPtr<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(m_connection, geometryCookie, nullptr),
                                                    &std::free);
        if (!geometry)
            throw std::runtime_error("the window vanished");
        const Clock::time_point deadline = Clock::now() + kTimeout;
        while (Clock::now() < deadline) {
            const auto cookie = xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width,
                                              geometry->height, 0x00ffffff);
            ReplyPtr<xcb_get_image_reply_t> image(xcb_get_image_reply(m_connection, cookie, nullptr), &std::free);
            const Clock::time_point seen = Clock::now();
            if (image && drawn(*image))
                return seen;
            ::usleep(250);
        }
        throw std::runtime_error("the window was never painted");
    }

    // Depth 24 keeps 32 bits a pixel; the plane mask leaves the spare byte 0.
    static bool drawn(xcb_get_image_reply_t &image)
    {
        const std::uint8_t *data = xcb_get_image_data(&image);
        const int length = xcb_get_image_data_length(&image);
        return std::any_of(data, data + length, [](std::uint8_t byte) { return byte != 0; });
    }

    void waitForDestroy(xcb_window_t window)
    {
        const Clock::time_point deadline = Clock::now() + kTimeout;
        while (auto event = nextEvent(deadline)) {
            if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY
                && reinterpret_cast<const xcb_destroy_notify_event_t *>(event.get())->window == window)
                return;
        }
    }

    std::string m_display;
    std::string m_runtimeDir;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
};

struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};

Spread spreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {values.front(), median, values.back()};
}

void printRow(const char *what, const Spread &s, const char *unit)
{
    std::printf("  %-28s %8.1f %8.1f %8.1f  %s\n", what, s.min, s.median, s.max, unit);
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    std::vector<Candidate> candidates{{"game", KASKORN_GAME_BINARY}, {"bare Qt", KASKORN_BARE_BINARY}};
    for (int i = 2; i < argc; ++i)
        candidates.push_back({std::strrchr(argv[i], '/') ? std::strrchr(argv[i], '/') + 1 : argv[i], argv[i]});
    const std::size_t n = candidates.size();
    try {
        Xvfb server;
        Watcher watcher(server.display());
        for (const Candidate &candidate : candidates)
            watcher.launch(candidate);  // warm-up: page cache, font cache

        std::vector<std::vector<double>> map(n), paint(n), peak(n);
        // The game's time over the bare window's in each round: one round
        // runs both within a fraction of a second, so a busy spell of the
        // machine tends to fall on both.
        std::vector<double> pairedPaint, pairedPeak;
        for (int run = 0; run < runs; ++run) {
            for (std::size_t c = 0; c < n; ++c) {
                const Sample s = watcher.launch(candidates[c]);
                map[c].push_back(s.mapMs);
                paint[c].push_back(s.paintMs);
                peak[c].push_back(double(s.peakKiB) / 1024.0);
            }
            pairedPaint.push_back(paint[0].back() / paint[1].back());
            pairedPeak.push_back(peak[0].back() / peak[1].back());
        }

        std::printf("Start-up under Xvfb, %d runs of each after one warm-up, taken in turn\n", runs);
        std::printf("  %-28s %8s %8s %8s\n", "", "min", "median", "max");
        std::vector<Spread> paintSpread(n), peakSpread(n);
        for (std::size_t c = 0; c < n; ++c) {
            const std::string name = candidates[c].name;
            paintSpread[c] = spreadOf(paint[c]);
            peakSpread[c] = spreadOf(peak[c]);
            printRow((name + ": exec to MapNotify").c_str(), spreadOf(map[c]), "ms");
            printRow((name + ": exec to first paint").c_str(), paintSpread[c], "ms");
            printRow((name + ": VmHWM at first paint").c_str(), peakSpread[c], "MiB");
        }
        for (std::size_t c = 2; c < n; ++c)
            std::printf("  %s / bare Qt: first paint %.3f, VmHWM %.3f (medians)\n", candidates[c].name,
                        paintSpread[c].median / paintSpread[1].median, peakSpread[c].median / peakSpread[1].median);
        const double paintRatio = paintSpread[0].median / paintSpread[1].median;
        const double peakRatio = peakSpread[0].median / peakSpread[1].median;
        std::printf("  first paint, game / bare Qt: %.3f of the medians, %.3f median of the rounds "
                    "(target <= 1.15: %s)\n",
                    paintRatio, spreadOf(pairedPaint).median, paintRatio <= 1.15 ? "met" : "MISSED");
        std::printf("  VmHWM,       game / bare Qt: %.3f of the medians, %.3f median of the rounds "
                    "(target <= 1.15: %s)\n",
                    peakRatio, spreadOf(pairedPeak).median, peakRatio <= 1.15 ? "met" : "MISSED");
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_startup: %s\n", error.what());
        return 1;
    }
    return 0;
}
