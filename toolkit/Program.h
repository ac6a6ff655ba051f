// The running program: the one QApplication, the windows it owns, and the
// two ways a program ends, at a quit button or at a failure it cannot go
// past. Every window exists once and is reached through form<F>(), which
// creates it hidden on first use and runs its Load first.
#pragma once

#include <QApplication>
#include <QString>

#include <memory>
#include <vector>

namespace toolkit {

class Form;

class Program {
public:
    Program(int &argc, char **argv);
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    // Dispatches events until a quit button ends the program.
    int run();

    static Program &current();

    // Takes ownership of a window created by form<F>().
    void adopt(std::unique_ptr<Form> window);

private:
    // Declared first so that it is destroyed last, after every window.
    QApplication m_app;
    std::vector<std::unique_ptr<Form>> m_windows;
};

// Ends the program at once with exit status 0: nothing after the call runs,
// no handler, no pending event.
[[noreturn]] void endProgram();

// Reports a failure the program cannot go past, in a message box and the
// same line on stderr, then ends the program with exit status 1. Once it has
// begun no handler of the game runs again, although the message box keeps
// the event loop turning.
[[noreturn]] void fail(const QString &message);

// True once fail() has begun; event dispatch checks it so that timers and
// clicks stay quiet while the report is on screen.
bool failing();

// The process's current directory, as the game reads it once at start-up.
QString currentDirectory();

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

} // namespace toolkit
