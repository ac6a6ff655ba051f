// Pictures as the game gives them to its picture boxes: a decoded bitmap and
// the path it was read from. A picture file is read and decoded anew at
// every load; nothing is cached.
#pragma once

#include "toolkit/FilePath.h"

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
    // Where the picture came from: the path of its file as it was opened,
    // such as "/home/ann/game/graphics/red1.bmp", or a built-in picture's
    // resource name.
    const QString &source() const { return m_source; }
    bool isNull() const { return m_image.isNull(); }

private:
    QImage m_image;
    QString m_source;
};

// Reads and decodes the Windows bitmap at `path`. A file that is missing,
// unreadable or not a sound bitmap is reported by fail(), which ends the
// program.
Picture LoadPicture(const FilePath &path);

// A picture that ships inside the program, such as ":/builtin/title.bmp".
Picture builtinPicture(const QString &resource);

} // namespace toolkit
