// A path as the system names it: bytes, not text, for a Linux file name may
// hold any byte but '/' and NUL, valid UTF-8 or not, and the bytes the
// system gives are the bytes the game must open. The game writes the names
// of its own pictures with backslashes, "\graphics\red1.bmp"; appending one
// turns its backslashes into slashes, and only its own, so that a backslash
// in a folder's name stays a character of that name.
#pragma once

#include <QByteArray>
#include <QString>

#include <iosfwd>
#include <string_view>

namespace toolkit {

class FilePath {
public:
    FilePath() = default;
    // A path the program has as text, encoded as the system encodes names.
    explicit FilePath(const QString &path);
    // A path exactly as the system gave it.
    static FilePath fromNative(QByteArray bytes);

    // The folder followed by one of the game's own names, such as
    // "\graphics\red1.bmp". A folder that already ends in a separator, as
    // "/" does, gets no second one.
    friend FilePath operator+(const FilePath &folder, std::string_view gameName);

    const QByteArray &native() const { return m_native; }
    // The path as text for the players; bytes that are not UTF-8 show as
    // the replacement character, as they would in a terminal.
    QString toString() const;

    bool operator==(const FilePath &) const = default;

private:
    QByteArray m_native;
};

// For test failure messages.
void PrintTo(const FilePath &path, std::ostream *out);

} // namespace toolkit
