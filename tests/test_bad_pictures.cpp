// Picture files, good and bad, through the toolkit's loader in this process.
// Every damaged file, or anything else in a picture's place, must end the
// program with one report that names the file and says what is wrong, in a
// message box and on stderr, and nothing of the game may run meanwhile.
// Every sound bitmap must show exactly the pixels written into it. The
// bitmaps are written here byte by byte, so each row bends one field.
#include "BitmapBytes.h"
#include "GameDriver.h"
#include "ProcessStatus.h"

#include "game/state/Module1.h"
#include "game/frmSetup.h"
#include "tests/support/ReplaySeed.h"
#include "toolkit/BitmapFile.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"
#include "toolkit/Picture.h"
#include "toolkit/Program.h"
#include "toolkit/TestInterface.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <grp.h>
#include <optional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using toolkit::testing::TimerAccess;

namespace {

// Serves as both the user id and the group id when becomeNobody gives up root.
constexpr uid_t kNobody = 65534;

// ---------------------------------------------------------------------------
// Writing bitmaps field by field.

using bitmaps::Bitmap;
using bitmaps::put16;

// What a sound bitmap must decode to, pixel by pixel.
struct Expected {
    // The size is positive even where the file stores a negative height for rows from the top
    // down; the sign lives only in the bitmap.
    int width;
    int height;
    // Asked with x from the left and y from the top of the picture as shown, whatever order the
    // file keeps its rows in.
    std::function<QRgb(int x, int y)> colour;
};

// The two halves are built together but not kept in step afterwards: a row that changes the
// palette or the pixels by hand must see to it that `expected` still holds.
struct Sample {
    Bitmap bitmap;
    Expected expected;
};

using IndexOf = std::function<int(int x, int y)>;
using ColourOf = std::function<QRgb(int x, int y)>;

// Entry 0 is (17, 3, 255) and entry 1 is (70, 104, 226). As 53 is odd, the red parts of up to 256
// entries all differ, so a pixel decoded to a wrong index shows as a wrong colour and cannot pass
// by chance.
std::vector<QRgb> testPalette(int size)
{
    std::vector<QRgb> palette;
    for (int i = 0; i < size; ++i)
        palette.push_back(qRgb((i * 53 + 17) % 256, (i * 101 + 3) % 256, (255 - i * 29 % 256)));
    return palette;
}

// Rows of palette indices at `bits` per pixel, each padded to four bytes.
QByteArray packIndices(int width, int height, int bits, const IndexOf &index, bool topDown)
{
    QByteArray out;
    // Rounds the row's bits up to whole groups of 32. 13 pixels of 1 bit give 44 / 32 = 1 group,
    // so 4 bytes; 9 pixels of 8 bits give 103 / 32 = 3 groups, so 12 bytes.
    const int stride = (width * bits + 31) / 32 * 4;
    for (int row = 0; row < height; ++row) {
        // Bitmaps keep their bottom row first unless the height is negative, so stored row 0 is y
        // = height - 1 in the usual case.
        const int y = topDown ? row : height - 1 - row;
        QByteArray line(stride, '\0');
        for (int x = 0; x < width; ++x) {
            const int bit = x * bits;
            // The leftmost pixel takes the highest bits of its byte. At 4 bits, x = 0 shifts by 4
            // and x = 1 by 0, so both share byte 0. The index must fit in `bits`, or it would
            // spill into its neighbour; the OR relies on the line starting as zeros.
            line[bit / 8] = char(std::uint8_t(line[bit / 8]) | index(x, y) << (8 - bits - bit % 8));
        }
        out.append(line);
    }
    return out;
}

// Rows of colours at 16 (5-5-5), 24 or 32 bits per pixel.
QByteArray packColours(int width, int height, int bits, const ColourOf &colour, bool topDown)
{
    QByteArray out;
    const int stride = (width * bits + 31) / 32 * 4;
    for (int row = 0; row < height; ++row) {
        const int y = topDown ? row : height - 1 - row;
        QByteArray line;
        for (int x = 0; x < width; ++x) {
            const QRgb c = colour(x, y);
            if (bits == 16) {
                // Five bits per colour are kept and the low three dropped. The tests compare exact
                // colours, so a pattern used at this depth needs parts that are multiples of 8, as
                // gradient's are.
                put16(line, std::uint32_t(qRed(c) >> 3 << 10 | qGreen(c) >> 3 << 5 | qBlue(c) >> 3));
            } else {
                // Bitmaps store a colour as blue, green, red. At 32 bits a zero byte follows,
                // which makes the pixel 0x00RRGGBB when read as a little-endian number.
                line.append(char(qBlue(c)));
                line.append(char(qGreen(c)));
                line.append(char(qRed(c)));
                if (bits == 32)
                    line.append('\0');
            }
        }
        // A row of 5 pixels at 24 bits has 15 bytes and a stride of 16, so one zero byte is added
        // here.
        line.append(QByteArray(stride - line.size(), '\0'));
        out.append(line);
    }
    return out;
}

// `colours` may be fewer than the depth allows, and `index` must stay below it, since both the
// file and the expected picture look colours up in that palette.
Sample indexed(int bits, int width, int height, int colours, const IndexOf &index, bool topDown = false)
{
    Sample s;
    s.bitmap.width = width;
    // A negative height is how a bitmap says that its first stored row is the top one; packIndices
    // gets the same flag, so the header and the row order agree.
    s.bitmap.height = topDown ? -height : height;
    s.bitmap.bits = std::uint16_t(bits);
    s.bitmap.palette = testPalette(colours);
    // A full palette leaves the colour count at the struct's default, so the rows cover headers
    // with and without a count of their own.
    if (colours != 1 << bits)
        s.bitmap.coloursUsed = std::uint32_t(colours);
    s.bitmap.pixels = packIndices(width, height, bits, index, topDown);
    const auto palette = s.bitmap.palette;
    // The palette and the index function are captured by value, because the lambda outlives this
    // function. A later change to s.bitmap.palette therefore does not reach the expected colours.
    s.expected = {width, height, [palette, index](int x, int y) { return palette[std::size_t(index(x, y))]; }};
    return s;
}

// Takes 16, 24 or 32 bits. `colour` goes unchanged into the expected picture, so it must return
// values that survive the packing at the chosen depth.
Sample trueColour(int bits, int width, int height, const ColourOf &colour, bool topDown = false)
{
    Sample s;
    s.bitmap.width = width;
    s.bitmap.height = topDown ? -height : height;
    s.bitmap.bits = std::uint16_t(bits);
    s.bitmap.pixels = packColours(width, height, bits, colour, topDown);
    s.expected = {width, height, colour};
    return s;
}

// Run-length encoding as a careful writer does it: repeats as runs, three or
// more differing pixels stored as they are, an end of row after each row
// and an end-of-picture marker after the last.
QByteArray encodeRunLength(int width, int height, bool four, const IndexOf &index)
{
    QByteArray out;
    for (int y = 0; y < height; ++y) {
        int x = 0;
        while (x < width) {
            int same = 1;
            // A run's length is one byte, so it stops at 255; a stretch of 300 equal pixels
            // becomes a run of 255 and one of 45.
            while (x + same < width && same < 255 && index(x + same, y) == index(x, y))
                ++same;
            if (same >= 2) {
                out.append(char(same));
                // At 4 bits a run alternates between the two halves of this byte, so both halves
                // carry the same index to give one solid colour.
                out.append(char(four ? index(x, y) << 4 | index(x, y) : index(x, y)));
                x += same;
                continue;
            }
            int literal = 1;
            // The stretch grows while the next pixel differs from the one after it, and so stops
            // just before a pair that is better written as a run. The last pixel of a row has no
            // successor and joins the stretch. In 0 1 2 2 2 the stretch from the first pixel is 0
            // 1.
            while (x + literal < width && literal < 255
                   && (x + literal + 1 >= width || index(x + literal, y) != index(x + literal + 1, y)))
                ++literal;
            // After a zero byte the values 0, 1 and 2 mean end of row, end of picture and a jump,
            // so a stored stretch needs at least three pixels. Shorter ones go out one pixel at a
            // time as runs of length 1, and the loop looks at the rest again.
            if (literal < 3) {
                out.append(char(1));
                out.append(char(four ? index(x, y) << 4 : index(x, y)));
                x += 1;
                continue;
            }
            out.append(char(0));
            // The count is in pixels, not bytes, also at 4 bits. For example, the first row of
            // mix(6) at 9 pixels is 0 0 0 0 4 5 0 1 2 and becomes 4 0, then 0 5 4 5 0 1 2 with a
            // zero to pad it, then 0 0.
            out.append(char(literal));
            QByteArray stored;
            for (int i = 0; i < literal; ++i) {
                if (!four)
                    stored.append(char(index(x + i, y)));
                else if (i % 2 == 0)
                    stored.append(char(index(x + i, y) << 4));
                else
                    stored[stored.size() - 1] = char(std::uint8_t(stored.back()) | index(x + i, y));
            }
            // Stored pixels must fill an even number of bytes; without the padding the decoder
            // would read the next code one byte off. The count above leaves the padding out.
            if (stored.size() % 2)
                stored.append('\0');
            out.append(stored);
            x += literal;
        }
        // Zero, zero ends the row. It is written after the last row too, and the end-of-picture
        // marker follows it, which the row without that marker relies on.
        out.append(char(0));
        out.append(char(0));
    }
    out.append(char(0));
    out.append(char(1));
    return out;
}

// Unlike indexed, this states the colour count whatever its size. Run-length bitmaps cannot be
// stored top-down, so there is no flag for it.
Sample runLength(bool four, int width, int height, int colours, const IndexOf &index)
{
    Sample s;
    s.bitmap.width = width;
    s.bitmap.height = height;
    s.bitmap.bits = four ? 4 : 8;
    // Compression 1 is run-length coding at 8 bits and 2 is the same at 4 bits; the depth set
    // above must match.
    s.bitmap.compression = four ? 2 : 1;
    s.bitmap.palette = testPalette(colours);
    s.bitmap.coloursUsed = std::uint32_t(colours);
    // Stored rows run from the bottom of the picture up.
    s.bitmap.pixels = encodeRunLength(width, height, four, [index, height](int x, int y) { return index(x, height - 1 - y); });
    const auto palette = s.bitmap.palette;
    s.expected = {width, height, [palette, index](int x, int y) { return palette[std::size_t(index(x, y))]; }};
    return s;
}

// Patterns with repeats and stretches of differing pixels.
int mixed(int x, int y, int colours)
{
    // The first four pixels of a row are equal, which gives a run. After them the index moves on
    // by 7 modulo `colours`, which gives differing pixels unless `colours` divides 7, as it does
    // for 7 itself.
    return x < 4 ? y % colours : (x * 7 + y * 3) % colours;
}

IndexOf mix(int colours)
{
    return [colours](int x, int y) { return mixed(x, y, colours); };
}

ColourOf gradient()
{
    // All three parts are multiples of 8, so this pattern comes through 5 bits per colour unharmed
    // and can serve at 16 bits as well as at 24 and 32.
    return [](int x, int y) { return qRgb(x * 8 % 256, y * 8 % 256, (x + y) * 24 % 256); };
}

// A 41 x 41 bitmap of 24 bits per pixel, as the game's own files are.
QByteArray squareFile()
{
    // A row is 123 bytes padded to 124, so the pixels take 41 x 124 = 5084 bytes after 54 bytes of
    // headers.
    return trueColour(24, 41, 41, gradient()).bitmap.bytes();
}

// ---------------------------------------------------------------------------
// Files in a game folder of a test's own.

class GameFolder {
public:
    GameFolder()
    {
        // Readable by all, so that a test can read it as an unprivileged player.
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::ExeOther);
    }
    QString path() const { return m_dir.path(); }
    QString graphics() const { return m_dir.path() + QStringLiteral("/graphics"); }
    QString file(const QString &name) const { return graphics() + QLatin1Char('/') + name; }
    // Not called by the constructor, so a new GameFolder has no graphics folder at all. The tests
    // of a missing folder depend on that.
    void makeGraphics() const { QDir().mkpath(graphics()); }
    // The picture's path as the game writes it: GamePath + "\graphics\" + name.
    toolkit::FilePath gamePath(const QString &name) const
    {
        // The path goes in with backslashes, while the tests expect the report and Picture::source
        // to give the form of file(), with forward slashes. Each load therefore checks the
        // conversion too.
        return toolkit::FilePath(path()) + (QStringLiteral("\\graphics\\") + name).toStdString();
    }

    // The ASSERT macros return from this function alone, so after a failure the caller carries on
    // unless it asks HasFatalFailure. Writing the same name again replaces the earlier contents.
    void write(const QString &name, const QByteArray &bytes) const
    {
        makeGraphics();
        QFile out(file(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(file(name));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    // A copy of the build's graphics folder.
    void copyBuildGraphics() const
    {
        makeGraphics();
        // Looks in the current directory, so this must run before a test changes directory. The
        // tests do that in the forked child, which leaves the parent's directory as it was.
        const QDir build(QDir::current().filePath(QStringLiteral("graphics")));
        for (const QString &name : build.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(build.filePath(name), file(name))) << qPrintable(name);
    }

private:
    // Removed from the disk when the parent's object is destroyed. A child that leaves through
    // std::_Exit runs no destructors, so it does not take the folder away from under the parent.
    QTemporaryDir m_dir;
};

// ---------------------------------------------------------------------------
// In the child of a death test: answering the report as a player would, and
// reading what it said.

constexpr const char *kBoxSays = "the box says: ";
// The box's text starts with these words too, but answerReport prints it behind kBoxSays. It
// therefore does not begin its line with them and is not counted as a second report.
constexpr const char *kReportStart = "Cannot load the picture ";

// Once the report's message box is up, prints its text (for the parent to
// compare with the line on stderr), lets `whileUp` act as the box waits,
// and after `linger` presses Return on it.
void answerReport(std::function<void()> whileUp = {}, int linger = 0)
{
    // Must be called before the step that fails: the report waits in the event loop of its own
    // message box, and this timer, running in that loop, is what finds the box and ends the wait.
    auto *poll = new QTimer(QApplication::instance());
    QObject::connect(poll, &QTimer::timeout, [poll, whileUp, linger] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stopped before anything else, so that the box is printed and answered once, even if
        // `whileUp` lets more events through.
        poll->stop();
        std::fprintf(stderr, "%s%s\n", kBoxSays, qPrintable(box->text()));
        std::fflush(stderr);
        if (whileUp)
            whileUp();
        // The box is the context of the call, so the key press is dropped if the box has gone by
        // then. With a linger of 0 it comes on the next pass of the event loop.
        QTimer::singleShot(linger, box, [box] { QTest::keyClick(box, Qt::Key_Return); });
    });
    poll->start(5);
}

// Gives back what follows the prefix on each matching line, in order. The prefix must stand at the
// start of the line, and a last line without a newline counts too.
std::vector<std::string> linesStartingWith(const std::string &text, const std::string &prefix)
{
    std::vector<std::string> found;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line.substr(prefix.size()));
        at = end + 1;
    }
    return found;
}

// The child's stderr holds one report, the same in the box and on stderr:
// "Cannot load the picture <path>: <what is wrong>." with `fault` in it;
// and, for some tests, lines that must or must not be there besides.
struct Report {
    // The full path in the form that GameFolder::file gives. The matcher wants it directly after
    // the report's opening words and followed by a colon and a space.
    QString path;
    QString fault;
    // When false, the matcher demands that no box text was printed, which holds for a child that
    // never calls answerReport.
    bool boxAnswered = true;              // the box was up and a player answered it
    // Each entry is compared with the start of a line, so the child may print more after it on the
    // same line.
    std::vector<std::string> alsoSaid = {};   // lines the child must have printed
    // Searched for anywhere in the output, the report and the box's text included, so an entry
    // must not be a part of the expected fault.
    std::vector<std::string> neverSaid = {};  // text that must not appear
};

class OneReport : public testing::MatcherInterface<const std::string &> {
public:
    explicit OneReport(Report report)
        : m_report(std::move(report))
        , m_start(QStringLiteral("%1: ").arg(m_report.path).toStdString())
    {
    }

    bool MatchAndExplain(const std::string &err, testing::MatchResultListener *listener) const override
    {
        const auto box = linesStartingWith(err, kBoxSays);
        const auto line = linesStartingWith(err, kReportStart);
        // The count of boxes must match exactly, so a box that was shown twice fails just as a
        // missing one does.
        const std::size_t boxes = m_report.boxAnswered ? 1 : 0;
        if (line.size() != 1 || box.size() != boxes) {
            *listener << "found " << line.size() << " report lines and " << box.size() << " boxes in:\n" << err;
            return false;
        }
        // linesStartingWith cut the opening words off the stderr line but left them in the box's
        // text, so they are put back for the comparison.
        if (boxes && box[0] != kReportStart + line[0]) {
            *listener << "the box said \"" << box[0] << "\" but stderr \"" << line[0] << "\"";
            return false;
        }
        // The first test also protects the last one: an empty remainder cannot start with m_start,
        // so back() is not reached on an empty string.
        if (line[0].rfind(m_start, 0) != 0 || line[0].find(m_report.fault.toStdString()) == std::string::npos
            || line[0].back() != '.') {
            *listener << "the report was \"" << line[0] << "\"";
            return false;
        }
        for (const std::string &said : m_report.alsoSaid)
            if (linesStartingWith(err, said).empty()) {
                *listener << "no line \"" << said << "\" in:\n" << err;
                return false;
            }
        for (const std::string &never : m_report.neverSaid)
            if (err.find(never) != std::string::npos) {
                *listener << "\"" << never << "\" appears in:\n" << err;
                return false;
            }
        return true;
    }
    void DescribeTo(std::ostream *os) const override
    {
        *os << "one report \"" << m_start << "...(" << m_report.fault.toStdString() << ")...\""
            << (m_report.boxAnswered ? " in the box and on stderr" : " on stderr");
    }

private:
    // Must stay declared before m_start: members are initialised in this order, and m_start is
    // built from m_report's path after the constructor's argument has been moved away.
    Report m_report;
    std::string m_start;
};

testing::Matcher<const std::string &> oneReport(Report report)
{
    // MakeMatcher takes ownership of the raw pointer, so nothing here deletes it.
    return testing::MakeMatcher(new OneReport(std::move(report)));
}

// Takes this process down to an unprivileged user; false if it cannot.
bool becomeNobody()
{
    if (::geteuid() != 0)
        return true;  // an ordinary user already cannot read a file of mode 0
    // The order matters: once the user id is gone the process may no longer change its groups, so
    // those go first. Setting the real, effective and saved ids together leaves no way back to
    // root, which is why the tests do this in a child process.
    return ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0
        && ::setresuid(kNobody, kNobody, kNobody) == 0 && ::geteuid() == kNobody;
}

// Whether a child process can drop to the unprivileged user.
bool canBecomeNobody()
{
    // The drop cannot be undone, so it is tried in a child whose exit status carries the answer
    // and the test process keeps its rights. _exit leaves without running the exit handlers
    // inherited from the parent.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(becomeNobody() ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Loads the picture as the game does; a sound one is a test failure.
void loadAsTheGame(const toolkit::FilePath &gamePath)
{
    // Set up before the load, because LoadPicture is not expected to return from a failure. If it
    // does return, the exit status 0 breaks the expected status 1 and the line printed below tells
    // why.
    answerReport();
    toolkit::LoadPicture(gamePath);
    std::fprintf(stderr, "the picture loaded\n");
    std::_Exit(0);
}

// ---------------------------------------------------------------------------
// Bad files.

struct BadRow {
    const char *name;
    // Puts the bad file (or whatever stands in its place) at graphics/redbl.bmp.
    std::function<void(const GameFolder &)> put;
    // What the report must say is wrong; %1 stands for the graphics folder.
    QString fault;
    // Needed where the fault is a matter of permissions: root can read a file of mode 0, so as
    // root the load would succeed.
    bool asNobody = false;
};

void putBytes(const GameFolder &folder, const QByteArray &bytes)
{
    folder.write(QStringLiteral("redbl.bmp"), bytes);
}

// The bytes are made when the row's test runs, not when the table is built, so listing the tests
// does not create the pictures.
std::function<void(const GameFolder &)> bytesOf(std::function<QByteArray()> make)
{
    return [make](const GameFolder &folder) { putBytes(folder, make()); };
}

// A sound bitmap with one field bent.
std::function<void(const GameFolder &)> bent(std::function<Sample()> make, std::function<void(Bitmap &)> bend)
{
    // The field is bent after the pixels were packed, and the pixels do not follow it. A width of
    // 0, say, still has the 5084 bytes of a 41 x 41 picture behind it, so the report must be about
    // the field itself.
    return bytesOf([make, bend] {
        Bitmap b = make().bitmap;
        bend(b);
        return b.bytes();
    });
}

// A sound bitmap's bytes, then changed or cut.
std::function<void(const GameFolder &)> edited(std::function<QByteArray()> make, std::function<void(QByteArray &)> edit)
{
    // Works on the finished file, headers included, so positions count from the first byte of the
    // file.
    return bytesOf([make, edit] {
        QByteArray bytes = make();
        edit(bytes);
        return bytes;
    });
}

Sample square24() { return trueColour(24, 41, 41, gradient()); }
// 12 colours take 48 bytes, so the pixels begin at 54 + 48 = 102. Index 12 is the first one past
// the palette, which a bad row uses.
Sample palette8() { return indexed(8, 9, 5, 12, [](int x, int y) { return mixed(x, y, 12); }); }
Sample rle8() { return runLength(false, 9, 4, 6, [](int x, int y) { return mixed(x, y, 6); }); }

// RLE8 data for a 4 x 2 picture of palette colours 0 and 1.
std::function<void(const GameFolder &)> rle8Data(QByteArray data)
{
    // The header stays that of a sound 4 x 2 picture, so the codes alone are at fault. {4, 0, 0,
    // 1} is a run of four pixels of colour 0 and then the end of the picture: the first row is
    // full and the second is never set.
    return bent([] { return runLength(false, 4, 2, 2, [](int, int) { return 0; }); },
                [data](Bitmap &b) { b.pixels = data; });
}

QByteArray bytesFrom(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(char(v));
    return out;
}

QByteArray otherFormat(const char *format)
{
    // If Qt cannot write the format, the bytes do not hold such a picture and the row fails on the
    // wrong fault instead of passing.
    QImage image(41, 41, QImage::Format_RGB32);
    image.fill(qRgb(200, 30, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

std::vector<BadRow> badRows()
{
    // Returns an edit that keeps the first `size` bytes. The sizes 10, 30 and 54 end inside the
    // file header, inside the info header and right before the first pixel.
    const auto cutTo = [](qsizetype size) { return [size](QByteArray &b) { b.truncate(size); }; };
    // 14 bytes of file header and 40 of info header; a 24-bit picture has no palette in between.
    const auto pixelsStart = [] { return qsizetype(14 + 40); };
    // 5084 for the 41 x 41 picture, so the two cuts of the pixels leave files of 54 + 2542 = 2596
    // and 54 + 5083 = 5137 bytes.
    const qsizetype pixelBytes = square24().bitmap.pixels.size();
    return {
        // What stands in the file's place.
        {"FolderMissing", [](const GameFolder &) {}, QStringLiteral("the folder %1 does not exist")},
        {"FileMissing", [](const GameFolder &f) { f.makeGraphics(); }, QStringLiteral("the file does not exist")},
        {"Directory", [](const GameFolder &f) { QDir().mkpath(f.file(QStringLiteral("redbl.bmp"))); },
         QStringLiteral("it is a folder, not a file")},
        {"Fifo",
         [](const GameFolder &f) {
             f.makeGraphics();
             // Opening a FIFO for reading blocks until somebody writes to it, so the loader has to
             // look at the kind of file first or the test would hang here.
             ASSERT_EQ(::mkfifo(QFile::encodeName(f.file(QStringLiteral("redbl.bmp"))).constData(), 0644), 0);
         },
         QStringLiteral("it is not a regular file")},
        {"DanglingSymlink",
         [](const GameFolder &f) {
             f.makeGraphics();
             // QFile::link takes the target first and the name of the link second. The target is
             // never created, so the link exists but leads nowhere.
             ASSERT_TRUE(QFile::link(f.file(QStringLiteral("gone.bmp")), f.file(QStringLiteral("redbl.bmp"))));
         },
         QStringLiteral("it is a symbolic link to a file that does not exist")},
        {"SymlinkLoop",
         [](const GameFolder &f) {
             f.makeGraphics();
             // redbl.bmp points to loop.bmp and, by the next line, loop.bmp back to redbl.bmp, so
             // following either link never reaches a file.
             ASSERT_TRUE(QFile::link(f.file(QStringLiteral("loop.bmp")), f.file(QStringLiteral("redbl.bmp"))));
             ASSERT_TRUE(QFile::link(f.file(QStringLiteral("redbl.bmp")), f.file(QStringLiteral("loop.bmp"))));
         },
         QStringLiteral("the path is a loop of symbolic links")},
        {"SymlinkToEndlessDevice",
         [](const GameFolder &f) {
             f.makeGraphics();
             // Reading /dev/zero never comes to an end, so a loader that read until the end of the
             // file would use up memory instead of reporting.
             ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), f.file(QStringLiteral("redbl.bmp"))));
         },
         QStringLiteral("it is not a regular file")},
        {"Unreadable",
         [](const GameFolder &f) {
             putBytes(f, squareFile());
             // The folder itself stays open to its owner and to others, so an unprivileged user
             // gets as far as the file. The report must then blame the file's permissions and not
             // a missing file.
             QFile::setPermissions(f.graphics(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                     | QFileDevice::ReadOther | QFileDevice::ExeOther);
             ASSERT_TRUE(QFile::setPermissions(f.file(QStringLiteral("redbl.bmp")), {}));
         },
         QStringLiteral("permission to read the file is denied"), true},
        // Cut short.
        {"ZeroLength", bytesOf([] { return QByteArray(); }), QStringLiteral("the file is empty")},
        {"HeaderCutAt10", edited(squareFile, cutTo(10)), QStringLiteral("too short to hold a bitmap header")},
        {"HeaderCutAt30", edited(squareFile, cutTo(30)), QStringLiteral("the bitmap header is cut short")},
        {"HeaderCutAt54", edited(squareFile, cutTo(54)), QStringLiteral("pixel data begins past the end of the file")},
        {"PaletteCutShort", edited([] { return palette8().bitmap.bytes(); }, cutTo(54 + 12 * 4 - 2)),
         QStringLiteral("the bitmap's palette is cut short")},
        {"PixelsCutByHalf", edited(squareFile, cutTo(pixelsStart() + pixelBytes / 2)),
         QStringLiteral("the bitmap's pixel data is cut short")},
        {"PixelsCutByOneByte", edited(squareFile, cutTo(pixelsStart() + pixelBytes - 1)),
         QStringLiteral("the bitmap's pixel data is cut short")},
        {"PixelOffsetPastTheEnd", bent(square24, [](Bitmap &b) { b.pixelOffset = 54 + std::uint32_t(b.pixels.size()); }),
         QStringLiteral("pixel data begins past the end of the file")},
        {"PixelOffsetHuge", bent(square24, [](Bitmap &b) { b.pixelOffset = 0xFFFFFFF0u; }),
         QStringLiteral("pixel data begins past the end of the file")},
        {"PixelOffsetInsidePalette", bent(palette8, [](Bitmap &b) { b.pixelOffset = 54 + 8; }),
         QStringLiteral("pixel data overlaps its header")},
        {"RleCutShort", edited([] { return rle8().bitmap.bytes(); }, [](QByteArray &b) { b.chop(3); }),
         QStringLiteral("compressed pixel data is cut short")},
        // Impossible headers.
        {"WidthZero", bent(square24, [](Bitmap &b) { b.width = 0; }), QStringLiteral("no usable width or height")},
        {"HeightZero", bent(square24, [](Bitmap &b) { b.height = 0; }), QStringLiteral("no usable width or height")},
        {"WidthNegative", bent(square24, [](Bitmap &b) { b.width = -41; }), QStringLiteral("no usable width or height")},
        {"HeightIntMin", bent(square24, [](Bitmap &b) { b.height = INT_MIN; }), QStringLiteral("no usable width or height")},
        {"Size6000", bent(square24, [](Bitmap &b) { b.width = b.height = 6000; }), QStringLiteral("too large (6000 x 6000)")},
        {"Size100000", bent(square24, [](Bitmap &b) { b.width = b.height = 100000; }),
         QStringLiteral("too large (100000 x 100000)")},
        {"TopDown100000", bent(square24, [](Bitmap &b) { b.height = -100000; }), QStringLiteral("too large")},
        {"PlanesZero", bent(square24, [](Bitmap &b) { b.planes = 0; }), QStringLiteral("0 colour planes")},
        {"Bits0", bent(square24, [](Bitmap &b) { b.bits = 0; }), QStringLiteral("depth of 0 bits per pixel")},
        {"Bits3", bent(square24, [](Bitmap &b) { b.bits = 3; }), QStringLiteral("depth of 3 bits per pixel")},
        {"Bits64", bent(square24, [](Bitmap &b) { b.bits = 64; }), QStringLiteral("depth of 64 bits per pixel")},
        {"CompressionUnknown", bent(square24, [](Bitmap &b) { b.compression = 7; }), QStringLiteral("unknown compression")},
        {"CompressionPng", bent(square24, [](Bitmap &b) { b.compression = 5; }), QStringLiteral("unknown compression")},
        {"RleAt24Bits", bent(square24, [](Bitmap &b) { b.compression = 1; }), QStringLiteral("unknown compression")},
        {"HeaderSize52", bent(square24, [](Bitmap &b) { b.headerBytes = 52; }),
         QStringLiteral("unknown size (52 bytes)")},
        {"BitFieldMasksMissing",
         bent([] { return trueColour(32, 2, 1, gradient()); },
              [](Bitmap &b) {
                  // Compression 3 promises colour masks after the 40-byte header. With the pixels
                  // cleared as well the file ends there, so no pixel bytes can be mistaken for
                  // masks.
                  b.compression = 3;
                  b.pixels.clear();
              }),
         QStringLiteral("colour masks are cut short")},
        {"RleTopDown", bent(rle8, [](Bitmap &b) { b.height = -b.height; }), QStringLiteral("cannot be stored top-down")},
        // Palettes.
        {"Palette1000", bent(palette8, [](Bitmap &b) { b.coloursUsed = 1000; }),
         QStringLiteral("palette of 1000 colours is too large")},
        {"PaletteFFFFFFFF", bent(palette8, [](Bitmap &b) { b.coloursUsed = 0xFFFFFFFFu; }),
         QStringLiteral("palette of 4294967295 colours is too large")},
        {"PaletteTooLargeForDepth",
         bent([] { return indexed(1, 8, 2, 2, [](int x, int) { return x % 2; }); }, [](Bitmap &b) { b.coloursUsed = 3; }),
         QStringLiteral("palette of 3 colours is too large")},
        {"IndexPastPalette", bent(palette8, [](Bitmap &b) { b.pixels[3] = char(12); }),
         QStringLiteral("names a colour past its palette")},
        {"IndexPastPalette4Bits",
         bent([] { return indexed(4, 5, 2, 3, [](int x, int) { return x % 3; }); },
              [](Bitmap &b) { b.pixels[1] = char(0x03); }),
         QStringLiteral("names a colour past its palette")},
        // Corrupt RLE8 runs (a 4 x 2 picture, two colours).
        {"RleRunPastTheRow", rle8Data(bytesFrom({5, 0, 0, 0, 4, 0, 0, 1})), QStringLiteral("runs past the edge")},
        {"RleAbsolutePastTheRow", rle8Data(bytesFrom({0, 5, 0, 1, 0, 1, 0, 0, 0, 0, 4, 0, 0, 1})),
         QStringLiteral("runs past the edge")},
        {"RleAbsoluteCutShort", rle8Data(bytesFrom({4, 0, 0, 0, 0, 4, 1, 1})), QStringLiteral("cut short")},
        {"RleIndexPastPalette", rle8Data(bytesFrom({4, 7, 0, 0, 4, 0, 0, 1})), QStringLiteral("past its palette")},
        {"RleAbsoluteIndexPastPalette", rle8Data(bytesFrom({4, 0, 0, 0, 0, 4, 0, 1, 9, 0, 0, 1})),
         QStringLiteral("past its palette")},
        {"RleShortRow", rle8Data(bytesFrom({3, 0, 0, 0, 4, 0, 0, 1})), QStringLiteral("leaves pixels unset")},
        {"RleEndsEarly", rle8Data(bytesFrom({4, 0, 0, 1})), QStringLiteral("leaves pixels unset")},
        {"RleJumpsOverPixels", rle8Data(bytesFrom({2, 0, 0, 2, 2, 1, 4, 1, 0, 0})), QStringLiteral("leaves pixels unset")},
        {"RleNoEndMarker", rle8Data(bytesFrom({4, 0, 0, 0, 4, 1})), QStringLiteral("cut short")},
        // Other formats under the bitmap's name.
        {"PngRenamed", bytesOf([] { return otherFormat("PNG"); }), QStringLiteral("not a Windows bitmap")},
        {"JpegRenamed", bytesOf([] { return otherFormat("JPG"); }), QStringLiteral("not a Windows bitmap")},
        {"GifRenamed", bytesOf([] { return QByteArray("GIF89a\x29\x00\x29\x00\x00\x00\x00;", 13); }),
         QStringLiteral("not a Windows bitmap")},
        {"TextRenamed", bytesOf([] { return QByteArray("B"); }), QStringLiteral("not a Windows bitmap")},
    };
}

// GoogleTest finds this function by the type of its argument; without it a failure would print the
// raw bytes of the row.
void PrintTo(const BadRow &row, std::ostream *os)
{
    *os << row.name;
}

class BadPicture : public testing::TestWithParam<BadRow> {};

} // namespace

// The parent puts the bad file in place and a forked child loads it. The child has to end with
// status 1 and one matching report on stderr; status 0 would mean that the picture loaded, and 3
// that the user change failed.
TEST_P(BadPicture, endsTheProgramWithOneReportNamingTheFileAndTheFault)
{
    // Forked where it stands, so that the child reports the folder made here.
    GTEST_FLAG_SET(death_test_style, "fast");
    const BadRow &row = GetParam();
    // Asked beforehand in a separate process, so that a system which forbids the change skips the
    // row instead of failing it.
    if (row.asNobody && !canBecomeNobody())
        GTEST_SKIP() << "this process cannot take on an unprivileged user id";
    GameFolder folder;
    row.put(folder);
    // A failed ASSERT inside `put` ends only that function, so the test has to stop itself before
    // it loads a file that was not set up.
    if (HasFatalFailure())
        return;
    const QString path = folder.file(QStringLiteral("redbl.bmp"));
    // The folder's name is known only now. The marker is looked for first because QString::arg
    // prints a warning on a text without one, and most rows have none.
    const QString fault = row.fault.contains(QStringLiteral("%1")) ? row.fault.arg(folder.graphics()) : row.fault;
    EXPECT_EXIT(
        {
            if (row.asNobody && !becomeNobody())
                std::_Exit(3);
            loadAsTheGame(folder.gamePath(QStringLiteral("redbl.bmp")));
        },
        testing::ExitedWithCode(1), oneReport({.path = path, .fault = fault}));
}

// The rows' names become parts of the tests' names, so they must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, BadPicture, testing::ValuesIn(badRows()),
                         [](const testing::TestParamInfo<BadRow> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Out of memory: the largest picture the loader takes, with the address
// space capped a little above what the process already uses. Wherever the
// memory runs out, the players get the one report that says so.

namespace {

constexpr rlim_t kMiB = 1024 * 1024;

struct MemoryRow {
    const char *name;
    std::function<QByteArray()> make;
    // Decides at which step the memory runs out. Too little would stop the process before it can
    // show its box, and too much would let the picture load and the child exit with 0.
    rlim_t headroom;  // address space left beyond what the process uses
};

void PrintTo(const MemoryRow &row, std::ostream *os)
{
    *os << row.name;
}

class OutOfMemory : public testing::TestWithParam<MemoryRow> {};

} // namespace

TEST_P(OutOfMemory, endsTheProgramWithOneReportThatMemoryRanOut)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit under a limit on the address space";
#else
    // Forked where it stands, so that the child starts from the address
    // space measured here.
    GTEST_FLAG_SET(death_test_style, "fast");
    const MemoryRow &row = GetParam();
    GameFolder folder;
    // Written by the parent, so that making the file does not add to what the child measures as
    // already in use.
    folder.write(QStringLiteral("redbl.bmp"), row.make());
    // The limit is set in the child, so it does not touch later tests. VmSize is in KiB, hence the
    // factor of 1024, and only the soft limit changes. If it cannot be set the child exits with 3,
    // which the expected status 1 tells apart from a report.
    EXPECT_EXIT(
        {
            rlimit limit{};
            ::getrlimit(RLIMIT_AS, &limit);
            // The address space in use now, and a little more.
            limit.rlim_cur = rlim_t(processStatusKiB("self", "VmSize")) * 1024 + row.headroom;
            if (::setrlimit(RLIMIT_AS, &limit) != 0)
                std::_Exit(3);
            loadAsTheGame(folder.gamePath(QStringLiteral("redbl.bmp")));
        },
        testing::ExitedWithCode(1),
        oneReport({.path = folder.file(QStringLiteral("redbl.bmp")), .fault = QStringLiteral("not enough memory to load it")}));
#endif
}

// The same 24-bit picture is used with 16 and with 80 MiB to spare, so that a different allocation
// fails each time; the run-length picture gets 8 MiB.
INSTANTIATE_TEST_SUITE_P(Rows, OutOfMemory,
                         testing::Values(MemoryRow{"ReadingTheFileWhole", bitmaps::hugeBlack24, 16 * kMiB},
                                         MemoryRow{"Decoding", bitmaps::hugeBlack24, 80 * kMiB},
                                         MemoryRow{"DecodingRunLength", bitmaps::hugeBlackRle8, 8 * kMiB}),
                         [](const testing::TestParamInfo<MemoryRow> &info) { return std::string(info.param.name); });

namespace {

// ---------------------------------------------------------------------------
// Sound files.

struct GoodRow {
    const char *name;
    // Called inside the test, as with the bad rows, so the table holds only recipes and no pixels.
    std::function<Sample()> make;
};

std::vector<GoodRow> goodRows()
{
    return {
        {"Bits24", [] { return trueColour(24, 5, 3, gradient()); }},
        {"Bits24TopDown", [] { return trueColour(24, 5, 3, gradient(), true); }},
        {"Bits24Square", [] { return square24(); }},
        {"Bits24OnePixel", [] { return trueColour(24, 1, 1, [](int, int) { return qRgb(12, 34, 56); }); }},
        {"Bits32", [] { return trueColour(32, 3, 4, gradient()); }},
        {"Bits16", [] { return trueColour(16, 5, 3, gradient()); }},
        {"Bits16BitFields565",
         [] {
             // 5-6-5 written by hand: red 0xF800, green 0x07E0, blue 0x001F.
             Sample s = trueColour(16, 3, 2, gradient());
             s.bitmap.compression = 3;
             s.bitmap.masks = {0xF800, 0x07E0, 0x001F};
             QByteArray rows;
             // The rows are packed by hand because packColours knows only 5-5-5 at this depth; y
             // counts down as the bottom row comes first.
             for (int y = 1; y >= 0; --y) {
                 for (int x = 0; x < 3; ++x) {
                     const QRgb c = gradient()(x, y);
                     // Green keeps six bits here and the others five. The gradient's multiples of
                     // 8 fit either way, so the colours expected by trueColour still hold.
                     put16(rows, std::uint32_t(qRed(c) >> 3 << 11 | qGreen(c) >> 2 << 5 | qBlue(c) >> 3));
                 }
                 // Three pixels of two bytes make 6, and two zero bytes bring the row to a
                 // multiple of four.
                 put16(rows, 0);
             }
             s.bitmap.pixels = rows;
             return s;
         }},
        {"Bits32BitFields",
         [] {
             Sample s = trueColour(32, 3, 2, gradient());
             s.bitmap.compression = 3;
             // packColours wrote blue, green, red and a zero byte, which read as a little-endian
             // number is 0x00RRGGBB, so these masks pick out the same colours.
             s.bitmap.masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
             return s;
         }},
        {"Bits32AlphaMaskDrawnOpaque",
         [] {
             Sample s = trueColour(32, 3, 2, gradient());
             s.bitmap.headerBytes = 124;
             s.bitmap.compression = 3;
             // The fourth byte of every pixel is zero, so a loader that took this mask at its word
             // would show the picture wholly transparent. The test expects opaque colours.
             s.bitmap.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
             return s;
         }},
        {"Bits1", [] { return indexed(1, 13, 3, 2, [](int x, int y) { return (x + y) % 3 == 0; }); }},
        {"Bits1BlackThenWhite",
         [] {
             Sample s = indexed(1, 10, 2, 2, [](int x, int y) { return (x * y + x) % 2; });
             // The pixels hold indices, so changing the palette recolours them without packing
             // again. The expected colours captured the old palette, which is why they are written
             // anew below.
             s.bitmap.palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
             const auto palette = s.bitmap.palette;
             s.expected.colour = [palette](int x, int y) { return palette[std::size_t((x * y + x) % 2)]; };
             return s;
         }},
        {"Bits1OnePixel", [] { return indexed(1, 1, 1, 2, [](int, int) { return 1; }); }},
        {"Bits4", [] { return indexed(4, 7, 3, 16, [](int x, int y) { return (x + 5 * y) % 16; }); }},
        {"Bits4ShortPalette", [] { return indexed(4, 7, 3, 5, mix(5)); }},
        {"Bits8", [] { return indexed(8, 6, 4, 256, [](int x, int y) { return (x * 40 + y * 7) % 256; }); }},
        {"Bits8ShortPalette", [] { return indexed(8, 9, 5, 12, mix(12)); }},
        {"Bits8TopDown", [] { return indexed(8, 9, 5, 12, mix(12), true); }},
        {"Bits8OnePixel", [] { return indexed(8, 1, 1, 3, [](int, int) { return 2; }); }},
        {"Rle8", [] { return runLength(false, 9, 4, 6, mix(6)); }},
        {"Rle8Wide", [] { return runLength(false, 300, 3, 6, [](int x, int y) { return x < 280 ? y : x % 6; }); }},
        {"Rle8OnePixel", [] { return runLength(false, 1, 1, 2, [](int, int) { return 1; }); }},
        {"Rle4", [] { return runLength(true, 9, 4, 6, mix(6)); }},
        {"Rle4OddRuns", [] { return runLength(true, 11, 3, 16, [](int x, int y) { return x < 3 ? 7 : (x * 5 + y) % 16; }); }},
        {"Rle8NoEndMarker",
         [] {
             // Qt stops once the last row is done, so the marker may be missing.
             Sample s = runLength(false, 9, 4, 6, mix(6));
             // Takes off the end-of-picture marker alone; the end of the last row stays. The bad
             // row without an end marker lacks that end of row too and must be refused.
             s.bitmap.pixels.chop(2);
             return s;
         }},
        {"CoreHeader8",
         [] {
             // The 12-byte header has no field for a colour count, so the palette needs its full
             // 256 entries. The largest index is 4 * 50 + 2 = 202.
             Sample s = indexed(8, 5, 3, 256, [](int x, int y) { return x * 50 + y; });
             s.bitmap.headerBytes = 12;
             return s;
         }},
        {"CoreHeader24",
         [] {
             Sample s = trueColour(24, 4, 3, gradient());
             s.bitmap.headerBytes = 12;
             return s;
         }},
        {"V4Header",
         [] {
             Sample s = trueColour(24, 4, 3, gradient());
             s.bitmap.headerBytes = 108;
             return s;
         }},
        {"V5Header8", [] {
             Sample s = indexed(8, 9, 5, 12, mix(12));
             s.bitmap.headerBytes = 124;
             return s;
         }},
        {"PixelsAfterAGap",
         [] {
             Sample s = indexed(8, 9, 5, 12, mix(12));
             // The palette ends at 14 + 40 + 48 = 102 and the pixels begin at 108. A loader that
             // ignored the offset would meet the filler first, and 0x55 is index 85, far past the
             // 12 colours.
             s.bitmap.pixelOffset = 14 + 40 + 12 * 4 + 6;
             s.bitmap.pixels.prepend(QByteArray(6, '\x55'));
             return s;
         }},
    };
}

// How many pixels of `image` differ from what was written, as the players
// see them (no transparency: a picture is opaque).
int wrongPixels(const QImage &image, const Expected &expected)
{
    // The caller must have compared the sizes first, as the loop runs over the expected size and
    // reads the image at each of those points.
    int wrong = 0;
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
            wrong += image.pixel(x, y) != (expected.colour(x, y) | 0xff000000u);
    return wrong;
}

// A failure report in a test that expects none ends the process with the
// report's text; without this it would wait for a player forever.
void noPlayerToAnswer()
{
    // For tests that load sound files in the test process itself, not in a child: an unexpected
    // report is printed and answered, and the process ends visibly.
    answerReport();
}

void PrintTo(const GoodRow &row, std::ostream *os)
{
    *os << row.name;
}

class GoodPicture : public testing::TestWithParam<GoodRow> {};

} // namespace

TEST_P(GoodPicture, loadsWithThePixelsWritten)
{
    noPlayerToAnswer();
    const Sample sample = GetParam().make();
    const QByteArray bytes = sample.bitmap.bytes();
    // Asked directly before the file goes through LoadPicture, so that a refused bitmap fails this
    // test with its reason instead of ending the process.
    const auto fault = toolkit::bitmapFault(bytes);
    ASSERT_FALSE(fault.has_value()) << qPrintable(*fault);
    GameFolder folder;
    folder.write(QStringLiteral("red1.bmp"), bytes);
    const toolkit::Picture picture = toolkit::LoadPicture(folder.gamePath(QStringLiteral("red1.bmp")));
    EXPECT_EQ(picture.source(), folder.file(QStringLiteral("red1.bmp")));
    ASSERT_EQ(picture.image().size(), QSize(sample.expected.width, sample.expected.height));
    EXPECT_EQ(wrongPixels(picture.image(), sample.expected), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, GoodPicture, testing::ValuesIn(goodRows()),
                         [](const testing::TestParamInfo<GoodRow> &info) { return std::string(info.param.name); });

TEST(GoodPicture, theGamesOwnFilesLoad)
{
    noPlayerToAnswer();
    const QDir build(QDir::current().filePath(QStringLiteral("graphics")));
    const QStringList names = build.entryList({QStringLiteral("*.bmp")}, QDir::Files);
    // Without a fixed count an empty or half-copied folder would let the loop below pass over
    // nothing.
    ASSERT_EQ(names.size(), 20);
    for (const QString &name : names) {
        SCOPED_TRACE(qPrintable(name));
        const toolkit::Picture picture = toolkit::LoadPicture(toolkit::FilePath(build.filePath(name)));
        EXPECT_FALSE(picture.isNull());
    }
}

TEST(GoodPicture, theLargestPictureTheLoaderTakesDecodes)
{
    noPlayerToAnswer();
    // Bands 300 pixels wide and 700 high compress to few bytes while the decoded picture has 4096
    // x 4096 pixels. Each full band needs two runs, 255 and 45.
    const Sample sample = runLength(false, 4096, 4096, 4, [](int x, int y) { return (x / 300 + y / 700) % 4; });
    GameFolder folder;
    folder.write(QStringLiteral("big.bmp"), sample.bitmap.bytes());
    const toolkit::Picture picture = toolkit::LoadPicture(folder.gamePath(QStringLiteral("big.bmp")));
    ASSERT_EQ(picture.image().size(), QSize(4096, 4096));
    // Four corners and one inner point stand for some 16.8 million pixels. The top left corner has
    // index 0 and the bottom left 5 % 4 = 1, so a picture turned upside down is noticed.
    for (const QPoint p : {QPoint(0, 0), QPoint(4095, 0), QPoint(0, 4095), QPoint(4095, 4095), QPoint(2000, 3000)})
        EXPECT_EQ(picture.image().pixel(p), sample.expected.colour(p.x(), p.y()) | 0xff000000u) << p.x() << "," << p.y();
}

namespace {

// Two boxes of 41 x 41 pixels on one form, alike but for the sunken frame, with a background that
// the pictures' own colours do not use.
class Canvas : public toolkit::Form {
public:
    Canvas()
        : Form({.caption = QStringLiteral("Canvas"), .client = QRect(0, 0, 120, 120)})
        , plain(*this, {.geometry = QRect(10, 10, 41, 41), .background = QColor(10, 20, 30)})
        , framed(*this, {.geometry = QRect(60, 10, 41, 41), .background = QColor(10, 20, 30), .frame = toolkit::Frame::Sunken})
    {
    }
    toolkit::PictureBox plain;
    toolkit::PictureBox framed;
};

} // namespace

TEST(PictureInItsBox, isDrawnFromTheTopLeftClippedOrOnTheBoxColour)
{
    noPlayerToAnswer();
    Canvas &canvas = toolkit::form<Canvas>();
    canvas.Show();
    GameFolder folder;
    struct Row {
        toolkit::PictureBox *box;
        QSize picture;
        int frame;     // pixels of frame on each side
        int bits = 24;  // below 24, palette colours
    };
    const QRgb background = qRgb(10, 20, 30);
    // At most 100 + 59 * 2 = 218 in red for the widest picture, so nothing wraps round and each
    // pixel has a colour of its own.
    const auto colour = [](int x, int y) { return qRgb(100 + x * 2, 100 + y * 2, 7); };
    // A box keeps only the part of a larger picture it shows; the palette
    // rows check that the part keeps its colours, down to single bits.
    for (const Row &row : std::vector<Row>{{&canvas.plain, QSize(20, 10), 0},
                                           {&canvas.plain, QSize(60, 50), 0},
                                           {&canvas.plain, QSize(41, 41), 0},
                                           {&canvas.plain, QSize(7, 60), 0},
                                           {&canvas.framed, QSize(20, 10), 2},
                                           {&canvas.framed, QSize(60, 50), 2},
                                           {&canvas.plain, QSize(60, 50), 0, 8},
                                           {&canvas.framed, QSize(60, 50), 2, 1}}) {
        SCOPED_TRACE(testing::Message() << row.picture.width() << " x " << row.picture.height() << ", frame " << row.frame
                                        << ", " << row.bits << " bits");
        const int w = row.picture.width();
        const int h = row.picture.height();
        // The low depths use a full palette, 256 or 2 colours, so mix can draw on every entry.
        const Sample sample = row.bits == 24 ? trueColour(24, w, h, colour)
                                             : indexed(row.bits, w, h, 1 << row.bits, mix(1 << row.bits));
        // The same name is written again for each row, so the loader has to read the file afresh;
        // a picture remembered by its path alone would fail the next row.
        folder.write(QStringLiteral("pic.bmp"), sample.bitmap.bytes());
        row.box->setPicture(toolkit::LoadPicture(folder.gamePath(QStringLiteral("pic.bmp"))));
        // Brought to RGB32 so that pixel() gives an opaque colour, the same form in which qRgb
        // gives the expected one.
        const QImage shown = row.box->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), QSize(41, 41));
        // A frame of 2 leaves 41 - 4 = 37 pixels each way. The frame's own pixels are not checked.
        const int inner = 41 - 2 * row.frame;
        int wrong = 0;
        for (int y = 0; y < inner; ++y)
            for (int x = 0; x < inner; ++x) {
                // Tells the picture from the box's background. The 20 x 10 picture covers only the
                // top left part, the 7 x 60 one the left seven columns at full height, and the 60
                // x 50 one everything.
                const bool covered = x < w && y < h;
                wrong += shown.pixel(row.frame + x, row.frame + y) != (covered ? sample.expected.colour(x, y) : background);
            }
        EXPECT_EQ(wrong, 0);
    }
}

// ---------------------------------------------------------------------------
// Nothing of the game runs once a report has begun.

TEST(FailureReport, aMissingGraphicsFolderStopsTheStartBeforeAnyWindowShows)
{
    // Forked where it stands, so that the child reports the folder made here.
    GTEST_FLAG_SET(death_test_style, "fast");
    GameFolder folder;
    EXPECT_EXIT(
        {
            answerReport([] {
                // Lists each visible top-level window other than the report's box. The matcher's
                // `neverSaid` turns a single such line into a failure.
                for (QWidget *window : QApplication::topLevelWidgets())
                    if (window->isVisible() && !qobject_cast<QMessageBox *>(window))
                        std::fprintf(stderr, "shown: %s\n", qPrintable(window->windowTitle()));
            });
            ASSERT_EQ(::chdir(QFile::encodeName(folder.path()).constData()), 0);
            driver::startProgram();
            std::_Exit(0);
        },
        testing::ExitedWithCode(1),
        oneReport({.path = folder.file(QStringLiteral("redbl.bmp")),
                   .fault = QStringLiteral("the folder %1 does not exist").arg(folder.graphics()),
                   .neverSaid = {"shown: "}}));
}

TEST(FailureReport, noTickOrClickRunsAHandlerWhileTheBoxIsUp)
{
    // Forked where it stands, so that the child reports the folder made here.
    GTEST_FLAG_SET(death_test_style, "fast");
    GameFolder folder;
    folder.copyBuildGraphics();
    // Replaces the sound copy with a file that has the bitmap's first two letters and nothing
    // more, so the start goes well and the first click on the players button fails.
    folder.write(QStringLiteral("twoPlay.bmp"), QByteArray("BM", 2));
    EXPECT_EXIT(
        {
            ASSERT_EQ(::chdir(QFile::encodeName(folder.path()).constData()), 0);
            driver::startProgram();
            frmSetup &setup = toolkit::form<frmSetup>();
            // The start window's flashing runs fast, so that it would tick
            // many times while the box waits.
            TimerAccess::clock(setup.Timer1).start(10);
            answerReport(
                [&setup] {
                    // The first click has already set the number of players to 2 by the time its
                    // picture fails. If the second click ran the handler, the number printed later
                    // would differ.
                    std::fprintf(stderr, "at the box: FlashStep %d NumPlayers %d\n", Module1::FlashStep, Module1::NumPlayers);
                    // A player's second click on the players button, while the box waits.
                    driver::click(setup.picPlayers);
                },
                300);
            QTimer::singleShot(250, [] {
                // Due 250 ms after it is set, before Return comes at 300 ms after the box was
                // found. A 10 ms timer would have ticked over twenty times by then, so an
                // unchanged FlashStep shows that its handler was held back.
                std::fprintf(stderr, "while the box waits: FlashStep %d NumPlayers %d\n", Module1::FlashStep, Module1::NumPlayers);
            });
            driver::click(setup.picPlayers);
            std::_Exit(0);
        },
        testing::ExitedWithCode(1),
        oneReport({.path = folder.file(QStringLiteral("twoPlay.bmp")),
                   .fault = QStringLiteral("too short"),
                   .alsoSaid = {"at the box: FlashStep 0 NumPlayers 2", "while the box waits: FlashStep 0 NumPlayers 2"}}));
}

TEST(FailureReport, aSecondFailureWhileTheBoxIsUpEndsWithoutASecondReport)
{
    // Forked where it stands, so that the child reports the folder made here.
    GTEST_FLAG_SET(death_test_style, "fast");
    GameFolder folder;
    folder.write(QStringLiteral("redbl.bmp"), QByteArray());
    EXPECT_EXIT(
        {
            auto *second = new QTimer(QApplication::instance());
            QObject::connect(second, &QTimer::timeout, [] {
                // Acts only once the first report's box is up. No answerReport runs in this child,
                // so the second failure alone must end the process, with status 1 and without a
                // line of its own.
                if (QApplication::activeModalWidget())
                    toolkit::fail(QStringLiteral("a second failure"));
            });
            second->start(20);
            toolkit::LoadPicture(folder.gamePath(QStringLiteral("redbl.bmp")));
            std::_Exit(0);
        },
        testing::ExitedWithCode(1),
        oneReport({.path = folder.file(QStringLiteral("redbl.bmp")),
                   .fault = QStringLiteral("the file is empty"),
                   .boxAnswered = false,
                   .neverSaid = {"second failure"}}));
}

// ---------------------------------------------------------------------------
// Random damage: whatever the check lets through must decode to a picture of
// the size its header gives, with no pixel naming a colour it lacks.

namespace {

// Reads the size straight from the file, independently of the decoder. It is meant for bytes that
// passed the check: it needs the header to be there, and a height of INT_MIN has no positive
// counterpart.
QSize headerSize(const QByteArray &bytes)
{
    // A char may be signed, so the byte becomes unsigned first; otherwise 0x80 and above would
    // fill the higher bits with ones.
    const auto u8 = [&](int at) { return std::uint32_t(std::uint8_t(bytes[at])); };
    const auto u16 = [&](int at) { return u8(at) | u8(at + 1) << 8; };
    const auto i32 = [&](int at) { return std::int32_t(u16(at) | u16(at + 2) << 16); };
    // The 12-byte header keeps width and height as 16-bit numbers at 18 and 20, where the longer
    // headers have 32 bits each at 18 and 22.
    if (u16(14) == 12)
        return QSize(int(u16(18)), int(u16(20)));
    return QSize(i32(18), std::abs(i32(22)));
}

std::uint32_t fuzzSeed()
{
    // A fixed seed unless another is given, so an ordinary run makes the same damage each time.
    return seeds::givenOr(20240611u);
}

} // namespace

TEST(RandomDamage, whatPassesTheCheckDecodesToThePictureItsHeaderPromises)
{
    const std::uint32_t seed = fuzzSeed();
    std::printf("random damage seed %u (set KASKORN_SEED to repeat another)\n", seed);
    SCOPED_TRACE(testing::Message() << "seed " << seed << " (" << seeds::replayCommand(seed) << " replays it)");
    std::mt19937 random(seed);
    // A number from 0 to n - 1. n must not be 0, as n - 1 would then wrap round to the largest
    // value.
    const auto below = [&](std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(random); };
    const std::vector<QByteArray> bases = {
        square24().bitmap.bytes(),
        indexed(8, 9, 5, 12, mix(12)).bitmap.bytes(),
        indexed(4, 7, 3, 5, mix(5)).bitmap.bytes(),
        indexed(1, 13, 3, 2, mix(2)).bitmap.bytes(),
        runLength(false, 9, 4, 6, mix(6)).bitmap.bytes(),
        runLength(true, 11, 3, 7, mix(7)).bitmap.bytes(),
        trueColour(16, 5, 3, gradient()).bitmap.bytes(),
        [] {
            Sample s = trueColour(32, 3, 2, gradient());
            s.bitmap.compression = 3;
            s.bitmap.masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
            return s.bitmap.bytes();
        }(),
        [&] {
            Sample s = indexed(8, 5, 3, 256, mix(256));
            s.bitmap.headerBytes = 12;
            return s.bitmap.bytes();
        }(),
    };
    // Offsets of the header's fields, and values that break them.
    const std::vector<int> fields = {2, 10, 14, 18, 22, 26, 28, 30, 46};
    // Many of these are valid somewhere, such as 12, 40, 108 and 124 as header sizes or 1, 4, 8,
    // 16, 24 and 32 as depths. A changed field can thus turn the file into another plausible kind,
    // not just an absurd one.
    const std::vector<std::uint32_t> values = {0, 1, 2, 3, 4, 8, 12, 16, 24, 32, 40, 52, 64, 108, 124, 255, 256,
                                               0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};
    int accepted = 0;
    int rejected = 0;
    for (int round = 0; round < 6000; ++round) {
        QByteArray bytes = bases[below(std::uint32_t(bases.size()))];
        const std::uint32_t mutations = 1 + below(3);
        // A cut may leave no bytes at all, and then the cases below would ask for below(0), so the
        // damage stops there.
        for (std::uint32_t m = 0; m < mutations && !bytes.isEmpty(); ++m) {
            switch (below(5)) {
            case 0:  // a byte anywhere
                bytes[below(std::uint32_t(bytes.size()))] = char(below(256));
                break;
            case 1:  // a byte of the pixel data, where runs and indices live
                // Picks one of the last 40 bytes, or of the whole file if it is shorter: with 10
                // bytes the index runs from 9 down to 0.
                bytes[qsizetype(bytes.size() - 1 - below(std::min<std::uint32_t>(40, std::uint32_t(bytes.size()))))] =
                    char(below(256));
                break;
            case 2: {  // a header field
                const int at = fields[below(std::uint32_t(fields.size()))];
                // One time in four a fully random number, otherwise one from the table, which
                // random 32-bit numbers would hardly ever hit.
                const std::uint32_t value = below(4) == 0 ? std::uint32_t(random()) : values[below(std::uint32_t(values.size()))];
                // The fields at 26 and 28, planes and depth, have two bytes and the others four.
                // The loop below also stops at the end of a file that was already cut.
                const int width = at == 26 || at == 28 ? 2 : 4;
                for (int i = 0; i < width && at + i < bytes.size(); ++i)
                    bytes[at + i] = char(value >> (8 * i));
                break;
            }
            case 3:
                // The added 1 lets the result be anything from an empty file to the untouched
                // length.
                bytes.truncate(below(std::uint32_t(bytes.size()) + 1));
                break;
            default:
                bytes.append(QByteArray(qsizetype(below(64)), char(below(256))));
                break;
            }
        }
        if (toolkit::bitmapFault(bytes)) {
            ++rejected;
            continue;
        }
        ++accepted;
        QString error;
        const QImage image = toolkit::decodeBitmap(bytes, &error);
        // The check and the decoder must agree: bytes that the first lets through may not fail in
        // the second. The bytes are printed in hex so that the file can be rebuilt from the
        // failure alone.
        ASSERT_FALSE(image.isNull()) << "round " << round << ": " << qPrintable(error) << "\n"
                                     << bytes.toHex().constData();
        ASSERT_EQ(image.size(), headerSize(bytes)) << "round " << round << "\n" << bytes.toHex().constData();
        // The two formats of palette pictures looked at here; in the others a pixel holds its
        // colour and has no index to check.
        if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono) {
            int outside = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    outside += image.pixelIndex(x, y) >= image.colorCount();
            ASSERT_EQ(outside, 0) << "round " << round << "\n" << bytes.toHex().constData();
        }
    }
    std::printf("accepted %d, refused %d\n", accepted, rejected);
    // Guards the test itself. If the check refused nearly everything, or let nearly everything
    // through, the loop could pass without having tested much.
    EXPECT_GT(accepted, 100);
    EXPECT_GT(rejected, 100);
}
