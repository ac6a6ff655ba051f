// The running program: the one QApplication, the windows it owns, and the
// two ways a program ends, at a quit button or at a failure it cannot go
// past. Every window exists once and is reached through form<F>(), which
// creates it hidden on first use and runs its Load first, or, from a
// library below the window's own, by its name through formNamed().
#pragma once

#include "toolkit/FilePath.h"

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <memory>
#include <vector>

namespace toolkit {

class Form;

enum class Platform {
    X11,        // the game: it writes X11 window hints of its own
    Offscreen,  // the windows run in-process by tests and benchmarks
};

class Program {
public:
    // The program takes no arguments: its command line is never read, and
    // the platform is the one given here whatever the environment says.
    explicit Program(Platform platform);
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    // Dispatches events until a quit button ends the program.
    int run();

    static Program &current();

    // Takes ownership of a window created by form<F>().
    void adopt(std::unique_ptr<Form> window);
    // The window of that name, or nullptr while it does not exist.
    Form *find(QStringView name) const;

private:
    // Everything that must hold before Qt starts: the standard descriptors
    // open, a display to reach, and the command line Qt gets in place of
    // the real one, which lives as long as the application.
    struct Start {
        explicit Start(Platform platform);
        int argc;
        std::array<char *, 4> argv;
    };

    Start m_start;
    // Declared before the windows so that it is destroyed after every one.
    QApplication m_app;
    std::vector<std::unique_ptr<Form>> m_windows;
};

// Ends the program at once with exit status 0: nothing after the call runs,
// no handler, no pending event.
[[noreturn]] void endProgram();

// Reports a failure the program cannot go past, in a message box and the
// same line on stderr, then ends the program with exit status 1. Once it has
// begun no handler of the game runs again, although the message box keeps
// the event loop turning. The report is bytes, so that a path in it reaches
// stderr exactly as the system names it.
[[noreturn]] void fail(const QByteArray &report);
[[noreturn]] void fail(const QString &message);

// True once fail() has begun; event dispatch checks it so that timers and
// clicks stay quiet while the report is on screen.
bool failing();

// The process's current directory, as the system gives it. A directory
// that cannot be had (removed, or a path too long to name) is reported by
// fail(): the game never guesses another.
FilePath currentDirectory();

// The single instance of window F, created hidden on first use with its
// Load run once, before anything else touches it.
template <class F>
F &form()
{
    static F *instance = nullptr;
    if (!instance) {
        auto owned = std::make_unique<F>();
        instance = owned.get();
        Program::current().adopt(std::move(owned));
        instance->runLoad();
    }
    return *instance;
}

// A window that exists already, by its name; for the few steps back up, from
// the About and Rules windows to the start window, which live in a library
// that cannot know the start window's class.
Form &formNamed(QStringView name);

} // namespace toolkit
