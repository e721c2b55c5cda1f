/*
 * Parses and checks the manifest text, turning each usable line into a SkinPicture.
 * ParseSkinManifest walks the lines and hands each to ParseLine, which fills the record field by
 * field and returns a message, empty when all is well. Path, size, kind, colours and symbol name
 * are checked here, so the drawing code can rely on them. The first problem ends the parse.
 */
#include "tools/skinpainter/skin_manifest.h"

#include "tools/skinpainter/skin_symbols.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace velqo {
namespace {

constexpr int kMaxSide = 4096;

// Both an empty word and "none" give an invalid colour, so "#fff,,#333" leaves out the border.
// False means the word is no colour, and then *colour is untouched.
bool ParseColour(const QString& word, QColor* colour)
{
    if (word.isEmpty() || word == QLatin1String("none")) {
        *colour = QColor();
        return true;
    }
    if (!QColor::isValidColor(word))
        return false;
    colour->setNamedColor(word);
    return true;
}

bool IsGif(const QString& path)
{
    return path.endsWith(QLatin1String(".gif"));
}

// Only plain relative paths of PNG (or, for window icons, ICO; for spinners,
// GIF) files inside the skins folder.
bool IsSafePath(const QString& path)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path) || path.contains(QLatin1Char('\\')))
        return false;
    // Endings are compared with case, so ".PNG" is refused.
    if (!path.endsWith(QLatin1String(".png")) && !path.endsWith(QLatin1String(".ico")) && !IsGif(path))
        return false;
    // Checking every part refuses "a/../b.png" as well as "a//b.png" and a trailing slash.
    for (const QString& part : path.split(QLatin1Char('/')))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

QString ParseLine(const QString& line, SkinPicture* picture)
{
    // Five words, then the rest of the line as text, which may contain spaces. The colours are a
    // single word, so no blanks may follow their commas.
    static const QRegularExpression kFields(
        QStringLiteral("^(\\S+)\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)(?:\\s+(.*))?$"));
    const QRegularExpressionMatch match = kFields.match(line);
    if (!match.hasMatch())
        return QStringLiteral("expected: path width height kind colours [text]");
    picture->path = match.captured(1);
    if (!IsSafePath(picture->path))
        return QStringLiteral("the path must be a relative .png or .ico path inside skins/");
    bool width_ok = false;
    bool height_ok = false;
    picture->width = match.captured(2).toInt(&width_ok);
    picture->height = match.captured(3).toInt(&height_ok);
    if (!width_ok || !height_ok || picture->width < 1 || picture->height < 1 || picture->width > kMaxSide ||
        picture->height > kMaxSide)
        return QStringLiteral("width and height must be whole numbers from 1 to %1").arg(kMaxSide);
    picture->kind = match.captured(4);
    if (!IsKnownSkinKind(picture->kind))
        return QStringLiteral("unknown kind \"%1\"").arg(picture->kind);
    // Comparing the two answers refuses both a spinner that is not a GIF and a GIF of another
    // kind.
    if (IsGif(picture->path) != (picture->kind == QLatin1String("spinner")))
        return QStringLiteral("a spinner is a .gif picture and every other kind a .png");
    const QStringList colours = match.captured(5).split(QLatin1Char(','));
    // In the order of the manifest. A shorter list leaves the remaining colours invalid, as they
    // are in a new SkinPicture.
    QColor* targets[] = {&picture->fill, &picture->border, &picture->ink};
    if (colours.size() > 3)
        return QStringLiteral("at most three colours: fill,border,ink");
    for (int i = 0; i < colours.size(); ++i)
        if (!ParseColour(colours[i], targets[i]))
            return QStringLiteral("bad colour \"%1\"").arg(colours[i]);
    picture->text = match.captured(6).trimmed();
    // The first word is passed with its number and side, which IsKnownSymbol strips. A symbol line
    // without text fails here too.
    if (picture->kind == QLatin1String("symbol") &&
        !IsKnownSymbol(picture->text.section(QLatin1Char(' '), 0, 0)))
        return QStringLiteral("unknown symbol \"%1\"").arg(picture->text.section(QLatin1Char(' '), 0, 0));
    return QString();
}

}  // namespace

bool IsKnownSkinKind(const QString& kind)
{
    // A name added here also needs a branch in DrawSkinPicture, or its picture stays blank.
    static const QSet<QString> kKinds = {
        QStringLiteral("pill"),     QStringLiteral("button"),   QStringLiteral("close"),
        QStringLiteral("title"),    QStringLiteral("logo"),     QStringLiteral("icon"),
        QStringLiteral("triangle"), QStringLiteral("pen"),      QStringLiteral("symbol"),
        QStringLiteral("card"),     QStringLiteral("backdrop"), QStringLiteral("spinner")};
    return kKinds.contains(kind);
}

// Adds to *pictures as it goes, so on failure the records before the bad line are already in it.
// *error is set on failure alone.
bool ParseSkinManifest(const QString& text, QVector<SkinPicture>* pictures, QString* error)
{
    QSet<QString> seen;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // Trimming also removes the carriage return of Windows line ends.
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        SkinPicture picture;
        picture.line = i + 1;
        QString problem = ParseLine(line, &picture);
        // Paths are compared as exact strings, after the line itself has passed.
        if (problem.isEmpty() && seen.contains(picture.path))
            problem = QStringLiteral("%1 is listed twice").arg(picture.path);
        if (!problem.isEmpty()) {
            *error = QStringLiteral("line %1: %2").arg(i + 1).arg(problem);
            return false;
        }
        seen.insert(picture.path);
        pictures->append(picture);
    }
    return true;
}

}  // namespace velqo
