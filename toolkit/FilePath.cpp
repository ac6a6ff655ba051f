// Joining the game's picture names to a folder, byte for byte.
#include "toolkit/FilePath.h"

#include <QFile>

#include <ostream>

namespace toolkit {

FilePath::FilePath(const QString &path)
    : m_native(QFile::encodeName(path))
{
}

FilePath FilePath::fromNative(QByteArray bytes)
{
    FilePath path;
    path.m_native = std::move(bytes);
    return path;
}

FilePath operator+(const FilePath &folder, std::string_view gameName)
{
    QByteArray name(gameName.data(), qsizetype(gameName.size()));
    // Done before the separator test, which looks only for '/': "/" plus "\graphics\red1.bmp"
    // becomes "/graphics/red1.bmp".
    name.replace('\\', '/');
    if (folder.m_native.endsWith('/') && name.startsWith('/'))
        name.remove(0, 1);
    // No separator is ever added, so "/a" plus "b.bmp" gives "/ab.bmp".
    return FilePath::fromNative(folder.m_native + name);
}

QString FilePath::toString() const
{
    // Undecodable bytes are lost here, so a path rebuilt from this text may name another file.
    return QFile::decodeName(m_native);
}

void PrintTo(const FilePath &path, std::ostream *out)
{
    *out << '"' << path.native().toStdString() << '"';
}

} // namespace toolkit
