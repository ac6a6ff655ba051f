// Joins GamePath and a picture's literal and loads the file.
#include "game/pictures.h"

#include "game/state/Module1.h"

toolkit::Picture LoadGamePicture(std::string_view literal)
{
    return toolkit::LoadPicture(Module1::GamePath + literal);
}
