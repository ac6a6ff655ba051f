// The flashing labels of the start, About and Rules windows share one phase,
// FlashStep, which every tick of any of their timers advances.
#pragma once

#include <QColor>

// Advances FlashStep (a value of 4 or more becomes 1, any other grows by
// one) and returns the colour of its new value: red, blue, yellow, green.
QColor advanceFlashStep();
