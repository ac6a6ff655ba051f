// Huge pictures in the real program: the largest picture the loader takes,
// as the empty square that the new game gives all fifty squares, leaves the
// game holding no more memory after start-up than its usual pictures do,
// since a square keeps only the part of a picture it can show.
#include "BitmapBytes.h"
#include "ProcessStatus.h"
#include "XSession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

using namespace std::chrono_literals;

namespace {

const QString kTitle = QStringLiteral("Kaskorn Flumox");

// The smallest a huge picture can leave behind is one 4096 x 4096 picture
// of 8 bits per pixel, 16 MiB; two starts of the usual game differ by well
// under 1 MiB. Half the smallest leak lies clear of both.
constexpr long kBoundKiB = 8 * 1024;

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
    const std::string pid = std::to_string(run.process().processId());
    return Memory{processStatusKiB(pid, "VmRSS"), processStatusKiB(pid, "VmHWM")};
}

struct Row {
    const char *name;
    std::function<QByteArray()> picture;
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
    QFile black(run.folder() + QStringLiteral("/graphics/black.bmp"));
    const QByteArray bytes = GetParam().picture();
    ASSERT_TRUE(black.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(black.write(bytes), bytes.size());
    black.close();
    // Fifty decodes of the largest picture take some seconds.
    const auto huge = memoryAfterStartUp(session, run, 120s);
    ASSERT_TRUE(huge.has_value()) << "no start window: " << qPrintable(run.standardError());
    EXPECT_TRUE(run.running());

    std::printf("after start-up, VmRSS / VmHWM: usual pictures %ld / %ld KiB, %s black.bmp %ld / %ld KiB\n",
                usual.residentKiB, usual.peakKiB, GetParam().name, huge->residentKiB, huge->peakKiB);
    ASSERT_GT(usual.residentKiB, 0);
    ASSERT_GT(huge->residentKiB, 0);
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine, so the resident size says nothing here";
#else
    EXPECT_LE(huge->residentKiB, usual.residentKiB + kBoundKiB);
#endif
}

INSTANTIATE_TEST_SUITE_P(Rows, HugePicture,
                         testing::Values(Row{"Bits24", bitmaps::hugeBlack24}, Row{"Rle8", bitmaps::hugeBlackRle8}),
                         [](const testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });
