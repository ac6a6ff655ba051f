// Runs the real windows of the game for the benchmarks, on Qt's offscreen
// platform, and drives them with clicks as a player would.
#pragma once

#include "toolkit/Program.h"

#include <QWidget>

#include <vector>

namespace bench {

// Puts the process in the build folder, where graphics/ lies, and selects
// the offscreen platform; call before the Program is made.
void prepareOffscreenProgram();

// The start window shown as main() shows it, with the window timers
// stopped so that no flashing tick falls inside a measurement.
void startProgram();

// A left click in the middle of a control.
void click(QWidget &control);

// Google Benchmark's command line with our defaults in front, so that flags
// given after them win: plain text, only the aggregates of the repetitions
// shown, and the repetitions of all benchmarks interleaved at random so that
// the machine's busy spells fall on every benchmark alike.
std::vector<char *> benchmarkArguments(int argc, char **argv);

// Handles everything pending: paints, activations, shown windows.
void settle();

// Players button `players - 1` times, then the start button.
void startGame(int players);

} // namespace bench
