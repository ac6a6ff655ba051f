// Runs the real windows of the game for the benchmarks, on Qt's offscreen
// platform, and drives them with clicks as a player would.
#pragma once

#include "toolkit/Program.h"

#include <QWidget>

#include <vector>

namespace bench {

// Puts the process in the build folder, where graphics/ lies; call before
// the Program is made, whose start window reads its pictures from there.
void enterBuildFolder();

// The start window shown as main() shows it, with the window timers
// stopped so that no flashing tick falls inside a measurement.
void startProgram();

// A left click in the middle of a control.
void click(QWidget &control);

// Handles everything pending: paints, activations, shown windows.
void settle();

// Players button `players - 1` times, then the start button.
void startGame(int players);

} // namespace bench
