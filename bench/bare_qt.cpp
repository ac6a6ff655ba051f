// The yardstick the game's start-up and memory are held against: the least
// a Qt Widgets program of the game's kind does, one black 683 x 519 window
// (the start window's size) with one label and one 41 x 41 picture read
// from a bitmap file. Run from the build folder, it shows graphics/red1.bmp.
// With --peak it prints its VmHWM in KiB right after its first paint and
// ends, for the memory comparison on the offscreen platform.
#include "PeakMemory.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

namespace {

// Ends the program once the window has painted, reporting its peak memory.
class ReportAfterPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_reported) {
            m_reported = true;
            QTimer::singleShot(0, [] {
                std::printf("%ld\n", bench::peakResidentKiB());
                std::fflush(stdout);
                QApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_reported = false;
};

} // namespace

int main(int argc, char **argv)
{
    const bool reportPeak = argc > 1 && std::strcmp(argv[1], "--peak") == 0;
    QApplication app(argc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Qt"));
    QPalette black = window.palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    window.setPalette(black);
    window.setAutoFillBackground(true);
    window.resize(683, 519);

    QLabel caption(QStringLiteral("Kaskorn Flumox"), &window);
    caption.setGeometry(24, 16, 240, 32);

    QLabel picture(&window);
    picture.setPixmap(QPixmap::fromImage(QImage(QStringLiteral("graphics/red1.bmp"))));
    picture.setGeometry(48, 424, 41, 41);

    ReportAfterPaint report;
    if (reportPeak)
        window.installEventFilter(&report);
    window.show();
    return app.exec();
}
