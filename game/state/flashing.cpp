// The advance of the shared flash phase and its four colours.
#include "game/state/flashing.h"

#include "game/state/Module1.h"

QColor advanceFlashStep()
{
    using Module1::FlashStep;
    if (FlashStep >= 4)
        FlashStep = 1;
    else
        FlashStep = std::int16_t(FlashStep + 1);
    switch (FlashStep) {
    case 1: return QColor(255, 0, 0);
    case 2: return QColor(0, 0, 255);
    case 3: return QColor(255, 255, 0);
    default: return QColor(0, 255, 0);
    }
}
