// Loading pictures: the file is read whole, checked as a Windows bitmap and
// decoded as one, with no guessing of other formats from the content.
#include "toolkit/Picture.h"

#include "toolkit/BitmapFile.h"
#include "toolkit/Program.h"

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
    QByteArray fault;  // empty when the bytes were read; bytes, for it may name a path
};

QByteArray describeErrno(int error)
{
    switch (error) {
    case ENOENT: return QByteArrayLiteral("the file does not exist");
    case EACCES: return QByteArrayLiteral("permission to read the file is denied");
    case ELOOP: return QByteArrayLiteral("the path is a loop of symbolic links");
    case ENOTDIR: return QByteArrayLiteral("a folder on the path is not a folder");
    case ENXIO: return QByteArrayLiteral("it is not a regular file");
    default: return std::strerror(error);
    }
}

// Says which part of the path is missing: the folder, the file, or the
// file a symbolic link points to.
QByteArray describeMissing(const FilePath &path)
{
    const QByteArray &native = path.native();
    struct stat info {};
    if (::lstat(native.constData(), &info) == 0 && S_ISLNK(info.st_mode))
        return QByteArrayLiteral("it is a symbolic link to a file that does not exist");
    const qsizetype slash = native.lastIndexOf('/');
    if (slash > 0) {
        const QByteArray folder = native.left(slash);
        if (::stat(folder.constData(), &info) != 0 && errno == ENOENT)
            return "the folder " + folder + " does not exist";
    }
    return describeErrno(ENOENT);
}

// Reads a regular file whole. Opening without blocking keeps a FIFO in the
// picture's place from stopping the game.
FileRead readRegularFile(const FilePath &path)
{
    const int fd = ::open(path.native().constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return {{}, error == ENOENT ? describeMissing(path) : describeErrno(error)};
    }
    FileRead result;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.fault = describeErrno(errno);
    } else if (!S_ISREG(info.st_mode)) {
        result.fault = S_ISDIR(info.st_mode) ? QByteArrayLiteral("it is a folder, not a file")
                                             : QByteArrayLiteral("it is not a regular file");
    } else if (info.st_size > kMaxFileBytes) {
        result.fault = QByteArrayLiteral("the file is too large to be a picture of the game");
    } else {
        // A picture of the largest size the game takes may not fit in the
        // memory left; Qt says so by throwing.
        try {
            result.bytes.resize(static_cast<qsizetype>(info.st_size));
        } catch (const std::bad_alloc &) {
            result.fault = notEnoughMemory().toLocal8Bit();
        }
        qsizetype done = 0;
        while (done < result.bytes.size()) {
            const ssize_t got = ::read(fd, result.bytes.data() + done, static_cast<size_t>(result.bytes.size() - done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                result.fault = got < 0 ? describeErrno(errno) : QByteArrayLiteral("the file shrank while it was read");
                break;
            }
            done += got;
        }
    }
    ::close(fd);
    return result;
}

// The report names the path as it was opened, byte for byte.
[[noreturn]] void failToLoad(const FilePath &path, const QByteArray &fault)
{
    fail("Cannot load the picture " + path.native() + ": " + fault + '.');
}

} // namespace

Picture LoadPicture(const FilePath &path)
{
    FileRead file = readRegularFile(path);
    if (!file.fault.isEmpty())
        failToLoad(path, file.fault);
    if (const auto fault = bitmapFault(file.bytes))
        failToLoad(path, fault->toLocal8Bit());
    QString error;
    QImage image = decodeBitmap(file.bytes, &error);
    if (image.isNull())
        failToLoad(path, error.toLocal8Bit());
    return Picture(std::move(image), path.toString());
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
