// makeart <graphicsDir> <builtinDir>: draws every picture of the game and
// writes it as a Windows bitmap, the run-time pictures into the first folder
// and those compiled into the program into the second. The build runs it
// with the offscreen platform, so no display is needed.
#include "art/BitmapWriter.h"
#include "art/art.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>

#include <cstdio>

namespace {

bool makeFolder(const QString &path)
{
    if (QDir().mkpath(path))
        return true;
    std::fprintf(stderr, "makeart: cannot create %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // Drawing needs no display; the build sets this too, but a hand run
    // should not fail for want of one.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: makeart <graphicsDir> <builtinDir>\n");
        return 2;
    }
    const QString graphics = args[1];
    const QString builtin = args[2];
    if (!makeFolder(graphics) || !makeFolder(builtin))
        return 1;
    // Another family would change every lettered picture, so say so loudly.
    if (!QFontDatabase::families().contains(QString::fromLatin1(art::kFontFamily)))
        std::fprintf(stderr, "makeart: warning: font %s is missing; lettering will differ\n", art::kFontFamily);

    int faults = 0;
    for (const art::PictureFile &file : art::allPictures()) {
        const QString folder = file.folder == art::Folder::Graphics ? graphics : builtin;
        if (const auto fault = art::writeBitmap(file.image, QDir(folder).filePath(file.name), file.bitsPerPixel)) {
            std::fprintf(stderr, "makeart: %s\n", qPrintable(*fault));
            ++faults;
        }
    }
    return faults ? 1 : 0;
}
