// The game's picture files: every path is GamePath followed by a literal
// such as "\graphics\red1.bmp", read from disk at each assignment.
#pragma once

#include "toolkit/Picture.h"

#include <string_view>

toolkit::Picture LoadGamePicture(std::string_view literal);
