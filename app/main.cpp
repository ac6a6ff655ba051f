// Kaskorn Flumox starts on its start window, which sets up a new game.
#include "game/frmSetup.h"
#include "toolkit/Program.h"

int main(int argc, char **argv)
{
    toolkit::Program program(argc, argv);
    toolkit::form<frmSetup>().Show();
    return program.run();
}
