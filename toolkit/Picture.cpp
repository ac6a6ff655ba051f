// Loading pictures: the file is read whole, checked as a Windows bitmap and
// decoded as one, with no guessing of other formats from the content.
#include "toolkit/Picture.h"

#include "toolkit/BitmapFile.h"
#include "toolkit/Program.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace toolkit {

namespace {

// No picture of the game comes near this; a larger file is not one of ours.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

struct FileRead {
    QByteArray bytes;
    QString fault;  // empty when the bytes were read
};

QString describeErrno(int error)
{
    switch (error) {
    case ENOENT: return QStringLiteral("the file does not exist");
    case EACCES: return QStringLiteral("permission to read the file is denied");
    case ELOOP: return QStringLiteral("the path is a loop of symbolic links");
    case ENOTDIR: return QStringLiteral("a folder on the path is not a folder");
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

// Reads a regular file whole. Opening without blocking keeps a FIFO in the
// picture's place from stopping the game.
FileRead readRegularFile(const QString &native)
{
    const QByteArray name = QFile::encodeName(native);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {{}, describeErrno(errno)};
    FileRead result;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.fault = describeErrno(errno);
    } else if (!S_ISREG(info.st_mode)) {
        result.fault = S_ISDIR(info.st_mode) ? QStringLiteral("it is a folder, not a file")
                                             : QStringLiteral("it is not a regular file");
    } else if (info.st_size > kMaxFileBytes) {
        result.fault = QStringLiteral("the file is too large to be a picture of the game");
    } else {
        result.bytes.resize(static_cast<qsizetype>(info.st_size));
        qsizetype done = 0;
        while (done < result.bytes.size()) {
            const ssize_t got = ::read(fd, result.bytes.data() + done, static_cast<size_t>(result.bytes.size() - done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                result.fault = got < 0 ? describeErrno(errno) : QStringLiteral("the file shrank while it was read");
                break;
            }
            done += got;
        }
    }
    ::close(fd);
    return result;
}

QImage decodeBitmap(const QByteArray &bytes, QString *fault)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull())
        *fault = QStringLiteral("the bitmap cannot be decoded (%1)").arg(reader.errorString());
    return image;
}

[[noreturn]] void failToLoad(const QString &native, const QString &fault)
{
    fail(QStringLiteral("Cannot load the picture %1: %2.").arg(native, fault));
}

} // namespace

QString nativePath(const QString &path)
{
    QString native = path;
    native.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return native;
}

Picture LoadPicture(const QString &path)
{
    const QString native = nativePath(path);
    FileRead file = readRegularFile(native);
    if (!file.fault.isEmpty())
        failToLoad(native, file.fault);
    if (const auto fault = bitmapFault(file.bytes))
        failToLoad(native, *fault);
    QString fault;
    QImage image = decodeBitmap(file.bytes, &fault);
    if (image.isNull())
        failToLoad(native, fault);
    return Picture(std::move(image), path);
}

Picture builtinPicture(const QString &resource)
{
    QImage image(resource, "BMP");
    if (image.isNull())
        fail(QStringLiteral("The picture %1 built into the program is missing.").arg(resource));
    return Picture(std::move(image), resource);
}

} // namespace toolkit
