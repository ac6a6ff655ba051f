// Huge pictures in the real program: the largest picture the loader takes,
// as the empty square that the new game gives all fifty squares, leaves the
// game holding no more memory after start-up than its usual pictures do,
// since a square keeps only the part of a picture it can show.
#include "XSession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

using namespace std::chrono_literals;

namespace {

const QString kTitle = QStringLiteral("Kaskorn Flumox");
constexpr int kSide = 4096;  // the largest picture the loader takes

// The smallest a huge picture can leave behind is one 4096 x 4096 picture
// of 8 bits per pixel, 16 MiB; two starts of the usual game differ by well
// under 1 MiB. Half the smallest leak lies clear of both.
constexpr long kBoundKiB = 8 * 1024;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

void put16(QByteArray &out, std::uint32_t value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

void put32(QByteArray &out, std::uint32_t value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

// The headers of a bottom-up bitmap with a palette of `colours` black
// entries; its pixel data follows them.
QByteArray header(int bits, std::uint32_t compression, std::uint32_t colours, std::uint32_t pixelBytes)
{
    const std::uint32_t start = 14 + 40 + 4 * colours;
    QByteArray out("BM");
    put32(out, start + pixelBytes);
    put32(out, 0);
    put32(out, start);
    for (const std::uint32_t field : {40u, std::uint32_t(kSide), std::uint32_t(kSide)})
        put32(out, field);
    put16(out, 1);
    put16(out, std::uint32_t(bits));
    for (const std::uint32_t field : {compression, pixelBytes, 2835u, 2835u, colours, 0u})
        put32(out, field);
    out.append(QByteArray(qsizetype(4 * colours), '\0'));
    return out;
}

// 48 MiB of black at 24 bits per pixel. The file grows by resizing, so its
// zeros cost no time to write.
void writeBlack24(const QString &path)
{
    const std::uint32_t pixelBytes = kSide * 3 * kSide;
    const QByteArray head = header(24, 0, 0, pixelBytes);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(head), head.size());
    ASSERT_TRUE(file.resize(head.size() + pixelBytes));
}

// The same black in 148 KB of run-length encoding, which decodes to 16 MiB.
void writeBlackRle8(const QString &path)
{
    QByteArray row;
    for (int left = kSide; left > 0; left -= 255) {
        row.append(char(std::min(left, 255)));
        row.append('\0');
    }
    row.append(QByteArray(2, '\0'));  // end of the row
    const QByteArray pixels = row.repeated(kSide) + QByteArray("\0\1", 2);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QByteArray bytes = header(8, 1, 1, std::uint32_t(pixels.size())) + pixels;
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A field of /proc/PID/status in KiB, such as "VmRSS", or -1.
long statusKiB(qint64 pid, const std::string &field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

// Waits until the window shows more than black: its first paint, with the
// title picture on it.
bool waitForPaint(const e2e::XSession &session, e2e::WindowId window)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        const QImage shown = session.grab(session.clientRect(window));
        for (int y = 0; y < shown.height(); y += 4)
            for (int x = 0; x < shown.width(); x += 4)
                if ((shown.pixel(x, y) & 0xffffff) != 0)
                    return true;
        QThread::msleep(20);
    }
    return false;
}

struct Memory {
    long residentKiB = -1;  // VmRSS
    long peakKiB = -1;      // VmHWM
};

// Starts the game and reads its memory once the start window has been
// painted; the load handler has given every square its picture by then.
std::optional<Memory> memoryAfterStartUp(const e2e::XSession &session, e2e::GameRun &run,
                                         std::chrono::milliseconds timeout)
{
    run.start();
    const auto window = session.waitForWindow(kTitle, timeout);
    if (!window || !waitForPaint(session, *window))
        return std::nullopt;
    const qint64 pid = run.process().processId();
    return Memory{statusKiB(pid, "VmRSS"), statusKiB(pid, "VmHWM")};
}

struct Row {
    const char *name;
    std::function<void(const QString &path)> write;
};

void PrintTo(const Row &row, std::ostream *os)
{
    *os << row.name;
}

class HugePicture : public testing::TestWithParam<Row> {};

} // namespace

TEST_P(HugePicture, asTheEmptySquareCostsNoMoreMemoryAfterStartUpThanTheUsualOne)
{
    e2e::XSession session;
    Memory usual;
    {
        e2e::GameRun run(session);
        run.copyGraphics();
        const auto memory = memoryAfterStartUp(session, run, 10s);
        ASSERT_TRUE(memory.has_value()) << qPrintable(run.standardError());
        usual = *memory;
    }
    ASSERT_TRUE(session.waitForNoWindow(kTitle));

    e2e::GameRun run(session);
    run.copyGraphics();
    GetParam().write(run.folder() + QStringLiteral("/graphics/black.bmp"));
    if (HasFatalFailure())
        return;
    // Fifty decodes of the largest picture take some seconds.
    const auto huge = memoryAfterStartUp(session, run, 120s);
    ASSERT_TRUE(huge.has_value()) << "no start window: " << qPrintable(run.standardError());
    EXPECT_TRUE(run.running());

    std::printf("after start-up, VmRSS / VmHWM: usual pictures %ld / %ld KiB, %s black.bmp %ld / %ld KiB\n",
                usual.residentKiB, usual.peakKiB, GetParam().name, huge->residentKiB, huge->peakKiB);
    ASSERT_GT(usual.residentKiB, 0);
    ASSERT_GT(huge->residentKiB, 0);
    if (kAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine, so the resident size says nothing here";
    EXPECT_LE(huge->residentKiB, usual.residentKiB + kBoundKiB);
}

INSTANTIATE_TEST_SUITE_P(Rows, HugePicture,
                         testing::Values(Row{"Bits24", writeBlack24}, Row{"Rle8", writeBlackRle8}),
                         [](const testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });
