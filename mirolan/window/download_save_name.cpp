#include "mirolan/window/download_save_name.h"

#include <QDir>
#include <QFileInfo>

namespace velqo {

namespace {

QString& Remembered()
{
    static QString folder;
    return folder;
}

// Everything after the first dot, as the web view's name gives it.
QString CompleteSuffix(const QString& name)
{
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// The file name up to its first dot.
QString BaseName(const QString& name)
{
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

}  // namespace

QString PlainFileName(const QString& name)
{
    QString plain = name;
    plain.replace(QLatin1Char('/'), QLatin1Char('_'));
    plain.replace(QLatin1Char('\\'), QLatin1Char('_'));
    plain.replace(QChar(0), QLatin1Char('_'));
    // No hidden file and no "." or "..": leading dots go.
    plain = plain.trimmed();
    while (plain.startsWith(QLatin1Char('.')))
        plain.remove(0, 1);
    return plain.trimmed();
}

SaveProposal ProposeSaveFile(const QString& suggest_name, const QString& courseware_name,
                             const QString& remembered_folder)
{
    const QString suggested = PlainFileName(suggest_name);
    const QString suffix = CompleteSuffix(suggested);
    QString name = PlainFileName(courseware_name);
    if (name.isEmpty()) {
        name = suggested;
    } else if (!suffix.isEmpty() && !name.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive)) {
        // A courseware's name usually has no suffix; the file keeps its kind.
        name += QLatin1Char('.') + suffix;
    }
    SaveProposal proposal;
    proposal.filter = suffix.isEmpty() ? QStringLiteral("(*)") : QStringLiteral("(*.%1)").arg(suffix);
    proposal.path = name;
    if (!remembered_folder.isEmpty()) {
        const QDir folder(remembered_folder);
        proposal.path = folder.filePath(name);
        if (QFileInfo::exists(proposal.path))
            proposal.path =
                folder.filePath(suffix.isEmpty() ? BaseName(name) + QStringLiteral("(1)")
                                                 : QStringLiteral("%1(1).%2").arg(BaseName(name), suffix));
    }
    return proposal;
}

QString RememberedSaveFolder()
{
    return Remembered();
}

void SetRememberedSaveFolder(const QString& folder)
{
    Remembered() = folder;
}

}  // namespace velqo
