// Drives the real windows as a player would, with QTest clicks, and reads
// back what a player sees: which picture file a square shows, captions,
// visibility.
#pragma once

#include "game/state/Module1.h"
#include "game/frmBoard.h"
#include "game/frmInfo.h"
#include "game/frmSetup.h"
#include "toolkit/Program.h"

#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

namespace driver {

// Starts the program as main() does: the start window loads and shows. The
// windows' timers are stopped so that tests tick them by hand.
void startProgram();

// Stops the running timers of every window that exists, so that ticks come
// only when a test gives them.
void stopTimer(toolkit::Timer &timer);

// A left click in the middle of a control (or at `at`, in its coordinates).
void click(QWidget &control);
void click(QWidget &control, QPoint at);

// Players button `times` times, then the start button: the board is up.
void startGame(int players);

// A click on square `index` of the board window.
void clickSquare(int index);

// The path a game picture literal resolves to, as the game opens it.
QString gamePicture(std::string_view literal);

// The picture file that square `index` shows.
QString squareShows(int index);
// The picture a square of `code` must show.
QString pictureOfCode(rules::Code code);

// The picture the next-player indicator shows.
QString turnShows();

// Every square shows the picture of its cell code and the indicator shows
// that of Turn; a failure names each square or the indicator that does not.
::testing::AssertionResult boardShowsGame();

// The message window once a click has used it, or nullptr before; looking
// does not create it.
frmInfo *messageWindowIfCreated();

// What the message window shows: its line, whether it is up, and which of
// its two buttons it offers.
struct MessageWindow {
    QString text;
    bool shown = false;
    bool ok = false;
    bool quit = false;
    bool operator==(const MessageWindow &) const = default;
};
std::ostream &operator<<(std::ostream &out, const MessageWindow &m);

// The message window as it stands, read without creating it; one not yet
// created reads "(not created)", hidden, with no button.
MessageWindow messageWindow();

} // namespace driver
