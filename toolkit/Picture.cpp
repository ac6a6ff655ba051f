// Loading pictures: the file is read whole, checked as a Windows bitmap and
// decoded as one, with no guessing of other formats from the content.
#include "toolkit/Picture.h"

#include "toolkit/BitmapFile.h"
#include "toolkit/Program.h"

#include <QFile>
#include <QResource>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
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
    case ENXIO: return QStringLiteral("it is not a regular file");
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

// Says which part of the path is missing: the folder, the file, or the
// file a symbolic link points to.
QString describeMissing(const QString &native)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(native).constData(), &info) == 0 && S_ISLNK(info.st_mode))
        return QStringLiteral("it is a symbolic link to a file that does not exist");
    const qsizetype slash = native.lastIndexOf(QLatin1Char('/'));
    if (slash > 0) {
        const QString folder = native.left(slash);
        if (::stat(QFile::encodeName(folder).constData(), &info) != 0 && errno == ENOENT)
            return QStringLiteral("the folder %1 does not exist").arg(folder);
    }
    return describeErrno(ENOENT);
}

// Reads a regular file whole. Opening without blocking keeps a FIFO in the
// picture's place from stopping the game.
FileRead readRegularFile(const QString &native)
{
    const QByteArray name = QFile::encodeName(native);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return {{}, error == ENOENT ? describeMissing(native) : describeErrno(error)};
    }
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
        // A picture of the largest size the game takes may not fit in the
        // memory left; Qt says so by throwing.
        try {
            result.bytes.resize(static_cast<qsizetype>(info.st_size));
        } catch (const std::bad_alloc &) {
            result.fault = notEnoughMemory();
        }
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
    QString error;
    QImage image = decodeBitmap(file.bytes, &error);
    if (image.isNull())
        failToLoad(native, error);
    return Picture(std::move(image), path);
}

Picture builtinPicture(const QString &resource)
{
    // The same checks and decoder as the picture files: a built-in picture
    // is a Windows bitmap too.
    const QResource file(resource);
    const QByteArray bytes = file.isValid() ? file.uncompressedData() : QByteArray();
    const QImage image = bitmapFault(bytes) ? QImage() : decodeBitmap(bytes, nullptr);
    if (image.isNull())
        fail(QStringLiteral("The picture %1 built into the program is missing.").arg(resource));
    return Picture(std::move(image), resource);
}

} // namespace toolkit
