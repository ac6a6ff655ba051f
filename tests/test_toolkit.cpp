// The window toolkit's services as the game's windows rely on them: how a
// picture path is joined and read (fresh from disk at every load), what a
// picture file that cannot be loaded does to the program, where labels sit,
// how a picture is drawn in its box, and the activation every window hears
// as GotFocus.
#include "GameDriver.h"

#include "game/pictures.h"
#include "toolkit/TestInterface.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

using toolkit::testing::TimerAccess;

namespace {

// A small window with one picture box and one label on it, for the
// services that do not need a game window.
class Canvas : public toolkit::Form {
public:
    Canvas()
        : Form({.caption = QStringLiteral("Canvas"), .client = QRect(10, 10, 200, 100)})
    {
    }

    toolkit::PictureBox box{*this, {.geometry = QRect(8, 8, 41, 41), .background = QColor(255, 255, 255)}};
    toolkit::Label label{*this, {.geometry = QRect(100, 8, 60, 25), .caption = QStringLiteral("Label"),
                                 .foreColor = QColor(255, 0, 0)}};
};

// Counts its activations.
class Probe : public toolkit::Form {
public:
    Probe()
        : Form({.caption = QStringLiteral("Probe"), .client = QRect(20, 20, 120, 80)})
    {
    }

    int gotFocus = 0;

protected:
    void GotFocus() override { ++gotFocus; }
};

// Counts the ticks of the timer it owns; never shown.
class Ticking : public toolkit::Form {
public:
    Ticking()
        : Form({.caption = QStringLiteral("Ticking"), .client = QRect(20, 20, 120, 80)})
    {
        Timer1.onTick([this] { ++ticks; });
    }

    toolkit::Timer Timer1{*this, std::chrono::milliseconds(500)};
    int ticks = 0;
};

// A picture box that counts how often it has been painted.
class CountingBox : public toolkit::PictureBox {
public:
    using PictureBox::PictureBox;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        PictureBox::paintEvent(event);
    }
};

class Painted : public toolkit::Form {
public:
    Painted()
        : Form({.caption = QStringLiteral("Painted"), .client = QRect(30, 30, 100, 60)})
    {
    }
    CountingBox box{*this, {.geometry = QRect(4, 4, 41, 41)}};
};

// Every pixel different, so that a shifted or scaled drawing shows.
QImage uniquePixels(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 4 % 256, y * 4 % 256, 128));
    return image;
}

QImage solid(QColor colour)
{
    QImage image(6, 5, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A folder laid out as the game expects: a graphics folder beneath it.
struct GameFolder {
    QTemporaryDir dir;
    GameFolder() { QDir(dir.path()).mkdir(QStringLiteral("graphics")); }
    QString graphics(const QString &name) const { return dir.path() + QStringLiteral("/graphics/") + name; }
};

void writeBitmap(const QString &path, const QImage &image)
{
    ASSERT_TRUE(image.save(path, "BMP")) << qPrintable(path);
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    file.write(bytes);
}

bool samePixels(const QImage &a, const QImage &b)
{
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

// A death-test pattern that matches `text` literally.
std::string literally(const QString &text)
{
    std::string pattern;
    for (const char c : text.toStdString()) {
        if (std::string_view(".[]{}()\\*+?^$|").find(c) != std::string_view::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// The failure report waits in a modal message box; in a death test nobody
// would answer it, so this presses Return on it as a player would.
void answerTheReport()
{
    QTimer::singleShot(0, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            QTest::keyClick(box, Qt::Key_Return);
    });
}

} // namespace

// The game's folder is taken byte for byte: a backslash in a folder's name
// is a character of it, a name need not be UTF-8, and only the separators
// of the game's own "\graphics\red1.bmp" become slashes. Where the folder
// ends in a separator, the path opened has no second one.
TEST(PicturePath, theFolderIsTakenByteForByteAndOnlyThePictureNameIsConverted)
{
    QTemporaryDir top;
    const QByteArray base = QFile::encodeName(top.path());
    const auto bitmapIn = [](const QByteArray &folder, const QImage &image) {
        ASSERT_EQ(::mkdir((folder + "/graphics").constData(), 0755), 0) << folder.constData();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, "BMP"));
        QFile file;
        const int fd = ::open((folder + "/graphics/red1.bmp").constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    // A folder "a\b" beside a folder "b" inside a folder "a": only the first is ours.
    ASSERT_EQ(::mkdir((base + "/a\\b").constData(), 0755), 0);
    bitmapIn(base + "/a\\b", uniquePixels(41, 41));
    ASSERT_EQ(::mkdir((base + "/a").constData(), 0755), 0);
    ASSERT_EQ(::mkdir((base + "/a/b").constData(), 0755), 0);
    bitmapIn(base + "/a/b", solid(Qt::red));
    ASSERT_EQ(::mkdir((base + "/caf\xe9").constData(), 0755), 0);
    bitmapIn(base + "/caf\xe9", uniquePixels(41, 41));
    bitmapIn(base, uniquePixels(41, 41));

    struct Row {
        const char *what;
        QByteArray folder;
        QByteArray opened;
    };
    const std::vector<Row> rows = {
        {"a backslash in a folder name", base + "/a\\b", base + "/a\\b/graphics/red1.bmp"},
        {"a folder name that is not UTF-8", base + "/caf\xe9", base + "/caf\xe9/graphics/red1.bmp"},
        {"a folder ending in a separator", base + "/", base + "/graphics/red1.bmp"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Module1::GamePath = toolkit::FilePath::fromNative(row.folder);
        EXPECT_EQ(Module1::GamePath + "\\graphics\\red1.bmp", toolkit::FilePath::fromNative(row.opened));
        const toolkit::Picture picture = LoadGamePicture("\\graphics\\red1.bmp");
        EXPECT_EQ(picture.source(), QFile::decodeName(row.opened));
        EXPECT_TRUE(samePixels(picture.image(), uniquePixels(41, 41)));
    }
}

TEST(PicturePath, aFileRewrittenBetweenTwoLoadsGivesTheNewPicture)
{
    GameFolder folder;
    const QString file = folder.graphics(QStringLiteral("red1.bmp"));
    const toolkit::FilePath path = toolkit::FilePath(folder.dir.path()) + "\\graphics\\red1.bmp";
    writeBitmap(file, solid(Qt::red));
    const toolkit::Picture first = toolkit::LoadPicture(path);
    writeBitmap(file, solid(Qt::blue));
    const toolkit::Picture second = toolkit::LoadPicture(path);
    EXPECT_TRUE(samePixels(first.image(), solid(Qt::red)));
    EXPECT_TRUE(samePixels(second.image(), solid(Qt::blue)));
}

TEST(PicturePathDeathTest, aPictureThatCannotBeLoadedEndsTheProgramNamingItsPath)
{
    // The child process forks from here, so it sees the same folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    GameFolder folder;
    writeBytes(folder.graphics(QStringLiteral("black.bmp")), QByteArray("\x13garbage!\x7f", 10));
    struct Row {
        const char *what;
        toolkit::FilePath gamePath;
        const char *literal;
        QString named;  // what the report on stderr must name
    };
    const toolkit::FilePath gamePath(folder.dir.path());
    const std::vector<Row> rows = {
        {"missing file", gamePath, "\\graphics\\red1.bmp", folder.graphics(QStringLiteral("red1.bmp"))},
        {"missing, path ending in a separator", toolkit::FilePath(folder.dir.path() + QStringLiteral("/")),
         "\\graphics\\red1.bmp", folder.graphics(QStringLiteral("red1.bmp"))},
        {"ten bytes of garbage", gamePath, "\\graphics\\black.bmp", folder.graphics(QStringLiteral("black.bmp"))},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EXIT(
            {
                answerTheReport();
                toolkit::LoadPicture(row.gamePath + row.literal);
            },
            ::testing::ExitedWithCode(1), literally(row.named));
    }
}

TEST(Label, positionsReadBackAsSet)
{
    Canvas &canvas = toolkit::form<Canvas>();
    struct Row {
        float left;
        float top;
    };
    for (const Row row : std::vector<Row>{{-12.5f, 7.75f}, {0.0f, -40.0f}, {280.25f, 448.5f}, {-0.4f, -0.6f}}) {
        SCOPED_TRACE(testing::Message() << row.left << ", " << row.top);
        canvas.label.setLeft(row.left);
        canvas.label.setTop(row.top);
        EXPECT_EQ(canvas.label.left(), row.left);
        EXPECT_EQ(canvas.label.top(), row.top);
        // The screen follows to the nearest pixel.
        EXPECT_LE(std::abs(float(canvas.label.x()) - row.left), 0.5f);
        EXPECT_LE(std::abs(float(canvas.label.y()) - row.top), 0.5f);
        EXPECT_EQ(canvas.label.size(), QSize(60, 25));
    }
}

TEST(PictureBox, drawsThePictureAtItsOwnSizeFromTheTopLeftClippedToTheBox)
{
    Canvas &canvas = toolkit::form<Canvas>();
    canvas.Show();
    const QRgb background = qRgb(255, 255, 255);
    for (const QSize size : {QSize(20, 10), QSize(41, 41), QSize(60, 50), QSize(41, 7)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const QImage picture = uniquePixels(size.width(), size.height());
        canvas.box.setPicture(toolkit::Picture(picture, QStringLiteral("test")));
        const QImage shown = canvas.box.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), QSize(41, 41));
        int wrong = 0;
        for (int y = 0; y < 41; ++y)
            for (int x = 0; x < 41; ++x) {
                const bool covered = x < size.width() && y < size.height();
                const QRgb expected = covered ? picture.pixel(x, y) : background;
                wrong += (shown.pixel(x, y) & 0xffffff) != (expected & 0xffffff);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(PictureBox, theIndicatorsSunkenFrameCutsThePicturesRightAndLowerEdges)
{
    frmBoard &board = toolkit::form<frmBoard>();
    board.Show();
    const QImage picture = uniquePixels(41, 41);
    board.picTurn.setPicture(toolkit::Picture(picture, QStringLiteral("test")));
    const QImage shown = board.picTurn.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(41, 41));
    // The inner area is 37 x 37 from (2, 2); the picture starts there.
    int wrong = 0;
    for (int y = 0; y < 37; ++y)
        for (int x = 0; x < 37; ++x)
            wrong += (shown.pixel(2 + x, 2 + y) & 0xffffff) != (picture.pixel(x, y) & 0xffffff);
    EXPECT_EQ(wrong, 0);
    // Sunken: the frame is darker on the top and left than on the bottom and right.
    for (int i = 4; i < 37; i += 8) {
        EXPECT_LT(qGray(shown.pixel(0, i)), qGray(shown.pixel(40, i))) << i;
        EXPECT_LT(qGray(shown.pixel(i, 0)), qGray(shown.pixel(i, 40))) << i;
        EXPECT_NE(shown.pixel(39, i) & 0xffffff, picture.pixel(37, i - 2) & 0xffffff) << i;
    }
}

TEST(Form, gotFocusFiresAtEachActivation)
{
    Probe &probe = toolkit::form<Probe>();
    probe.Show();
    QCoreApplication::processEvents();
    EXPECT_EQ(probe.gotFocus, 1);
    probe.Hide();
    QCoreApplication::processEvents();
    probe.Show();
    QCoreApplication::processEvents();
    EXPECT_EQ(probe.gotFocus, 2);
    EXPECT_TRUE(probe.isActiveWindow());
}

TEST(Form, refreshPaintsANewPictureAtOnceInsideTheRunningHandler)
{
    Painted &window = toolkit::form<Painted>();
    window.Show();
    QCoreApplication::processEvents();
    const int before = window.box.paints;
    window.box.setPicture(toolkit::Picture(solid(Qt::red), QStringLiteral("test")));
    // The new picture waits for the next repaint...
    EXPECT_EQ(window.box.paints, before);
    // ...which Refresh makes now, before the handler returns.
    window.Refresh();
    EXPECT_EQ(window.box.paints, before + 1);
}

TEST(Timer, ticksEveryHalfSecondWhileTheWindowIsHidden)
{
    Ticking &window = toolkit::form<Ticking>();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(TimerAccess::clock(window.Timer1).interval(), 500);
    QTest::qWait(1300);
    // Two ticks are due; a loaded machine may deliver one late.
    EXPECT_GE(window.ticks, 1);
    EXPECT_LE(window.ticks, 2);
}
