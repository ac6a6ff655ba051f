// The program's life: creation of the application, ownership of the
// windows, and its two endings.
#include "toolkit/Program.h"

#include "toolkit/Form.h"

#include <QDir>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>

namespace toolkit {

namespace {
Program *g_current = nullptr;
bool g_failing = false;
} // namespace

Program::Program(int &argc, char **argv)
    : m_app(argc, argv)
{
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

void endProgram()
{
    std::fflush(nullptr);
    std::_Exit(0);
}

void fail(const QString &message)
{
    // A second failure while the first report is on screen ends the program
    // at once: the players get one report, never a pile of them.
    if (g_failing)
        std::_Exit(1);
    g_failing = true;
    std::fprintf(stderr, "%s\n", qPrintable(message));
    std::fflush(stderr);
    // The box turns the event loop while it waits; failing() keeps every
    // handler of the game quiet meanwhile.
    if (QApplication::instance()) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Kaskorn Flumox"), message, QMessageBox::Ok);
        box.exec();
    }
    std::fflush(nullptr);
    std::_Exit(1);
}

bool failing()
{
    return g_failing;
}

QString currentDirectory()
{
    return QDir::currentPath();
}

} // namespace toolkit
