// skinpainter <manifest> <skins folder>: draws every picture of the manifest
// into the skins folder. Any bad line stops it before anything is written.
#include "tools/skinpainter/gif_writer.h"
#include "tools/skinpainter/skin_drawing.h"
#include "tools/skinpainter/skin_manifest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

namespace {

bool ReadManifest(const QString& path, QVector<velqo::SkinPicture>* pictures)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "skinpainter: cannot read %s\n", qPrintable(path));
        return false;
    }
    QString error;
    if (!velqo::ParseSkinManifest(QString::fromUtf8(file.readAll()), pictures, &error)) {
        std::fprintf(stderr, "skinpainter: %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    return true;
}

// Makes missing parent folders first, since neither writer is asked to. The fill serves as the
// spinner's matte; a missing one counts as black.
bool WritePicture(const QDir& skins, const velqo::SkinPicture& picture)
{
    const QString target = skins.filePath(picture.path);
    const bool spinner = picture.kind == QLatin1String("spinner");
    const char* format = target.endsWith(QLatin1String(".ico")) ? "ICO" : "PNG";
    if (!QDir().mkpath(QFileInfo(target).absolutePath()) ||
        !(spinner ? velqo::WriteAnimatedGif(target, velqo::DrawSpinnerFrames(picture), picture.ink,
                                            picture.fill, velqo::kSpinnerFrameDelay)
                  : velqo::DrawSkinPicture(picture).save(target, format))) {
        std::fprintf(stderr, "skinpainter: cannot write %s\n", qPrintable(target));
        return false;
    }
    return true;
}

}  // namespace

// Returns 2 for wrong usage and 1 when the manifest or a picture fails.
int main(int argc, char** argv)
{
    // Drawing text needs the application object to exist. It also removes the Qt options it
    // recognises from argc and argv, so the argument count is checked after it.
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <manifest> <skins folder>\n", argv[0]);
        return 2;
    }
    QVector<velqo::SkinPicture> pictures;
    if (!ReadManifest(QString::fromLocal8Bit(argv[1]), &pictures))
        return 1;
    const QDir skins(QString::fromLocal8Bit(argv[2]));
    // Stops at the first picture that fails; those already written stay in the folder. The whole
    // manifest has been parsed by now, so a bad line cannot leave a half-drawn set behind.
    for (const velqo::SkinPicture& picture : pictures)
        if (!WritePicture(skins, picture))
            return 1;
    return 0;
}
