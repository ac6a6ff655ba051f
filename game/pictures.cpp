// Joins GamePath and a picture's literal unchanged, with no separator added
// or removed, and loads the file.
#include "game/pictures.h"

#include "game/Module1.h"

toolkit::Picture LoadGamePicture(std::string_view literal)
{
    return toolkit::LoadPicture(Module1::GamePath + QLatin1StringView(literal.data(), qsizetype(literal.size())));
}
