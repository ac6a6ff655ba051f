// Kaskorn Flumox starts on its start window, which sets up a new game.
#include "game/frmSetup.h"
#include "toolkit/Program.h"

// The game reads no command line: whatever arguments it is given, and
// whatever platform the environment asks Qt for, it runs on X11.
int main()
{
    toolkit::Program program(toolkit::Platform::X11);
    toolkit::form<frmSetup>().Show();
    return program.run();
}
