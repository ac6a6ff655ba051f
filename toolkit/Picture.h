// Pictures as the game gives them to its picture boxes: a decoded bitmap and
// the path it was read from. A picture file is read and decoded anew at
// every load; nothing is cached.
#pragma once

#include <QImage>
#include <QString>

namespace toolkit {

class Picture {
public:
    Picture() = default;
    Picture(QImage image, QString source)
        : m_image(std::move(image))
        , m_source(std::move(source))
    {
    }

    const QImage &image() const { return m_image; }
    // The path as the game wrote it, for instance GamePath + "\graphics\red1.bmp".
    const QString &source() const { return m_source; }
    bool isNull() const { return m_image.isNull(); }

private:
    QImage m_image;
    QString m_source;
};

// Reads and decodes the Windows bitmap at `path`. A backslash separates
// folders, as on the platform the game's paths are written for. A file that
// is missing, unreadable or not a sound bitmap is reported by fail(), which
// ends the program.
Picture LoadPicture(const QString &path);

// A picture that ships inside the program, such as ":/builtin/title.bmp".
Picture builtinPicture(const QString &resource);

// The path LoadPicture opens for a game path: backslashes become slashes.
QString nativePath(const QString &path);

} // namespace toolkit
