/*
 * Converts one document to PDF by running LibreOffice without a window. Start finds the program,
 * OpenDocuments provides the thread's profile and a temporary output folder, and Open records the
 * source; ExportAsPdf needs all three before it clears the target and lets Convert run the office.
 * The result is made in the temporary folder and moved to its target only after a successful run.
 * Close drops the source and folder, so another export needs OpenDocuments and Open again.
 */
#include "platform/officeauto/office_application.h"

#include "platform/officeauto/office_apartment.h"
#include "platform/officeauto/office_process.h"
#include "platform/officeauto/office_profile.h"
#include "platform/officeauto/office_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace velqo {

namespace {

bool IsWritableFolder(const QString& folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

// A file (or dangling link) at path is removed; false when something stays.
bool RemoveStale(const QString& path)
{
    // exists() follows links and is false for a dangling one, so isSymLink() is asked too. A
    // folder at the path is never removed.
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    return !info.isDir() && QFile::remove(path);
}

// The directory entry a path names: its folder resolved, its last part not.
QString EntryPath(const QString& path)
{
    // Resolving the last part too would follow a link to its target, while removal acts on the
    // link itself. A folder that does not exist gives an empty result.
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + info.fileName();
}

// True when removing pdfPath as a stale PDF would remove the source or the
// link it was given by.
bool NamesTheSource(const QString& pdfPath, const QString& source)
{
    // If the source is given as /a/in.pdf, a link to /b/real.pdf, both paths are refused. Another
    // link pointing at the source is allowed, since removing it leaves the source intact.
    const QString target = EntryPath(pdfPath);
    return !target.isEmpty() &&
           (target == EntryPath(source) || target == QFileInfo(source).canonicalFilePath());
}

// A run that hung, crashed or failed may have left the profile locked or
// half written; a run that merely produced nothing has not.
bool RunMisbehaved(long status)
{
    // Positive values are office exit codes. A document that could not be loaded or an unwritable
    // output keeps the profile for the next run.
    return status > 0 || status == kExportNotStarted || status == kExportTimedOut || status == kExportCrashed;
}

}  // namespace

// Constructor and destructor are defined here because unique_ptr needs the complete QTemporaryDir,
// which the header only declares.
OfficeApplication::OfficeApplication() = default;

OfficeApplication::~OfficeApplication() = default;

bool OfficeApplication::Start()
{
    if (!OfficeApartmentEntered())
        return false;
    program_ = FindOfficeProgram(CurrentOfficeSettings().program);
    return !program_.isEmpty();
}

bool OfficeApplication::OpenDocuments()
{
    profile_url_ = OfficeProfile::ThreadProfileUrl();
    if (profile_url_.isEmpty())
        return false;
    const QString pattern = PrivateFolderTemplate(QStringLiteral("office-out"));
    if (pattern.isEmpty())
        return false;
    output_folder_ = std::make_unique<QTemporaryDir>(pattern);
    if (!output_folder_->isValid()) {
        output_folder_.reset();
        return false;
    }
    return true;
}

bool OfficeApplication::Open(const QString& source)
{
    const QFileInfo info(source);
    if (source.isEmpty() || !info.isFile() || !info.isReadable())
        return false;
    source_ = info.absoluteFilePath();
    return true;
}

long OfficeApplication::ExportAsPdf(const QString& pdfPath)
{
    if (source_.isEmpty() || !output_folder_ || program_.isEmpty())
        return kExportNoDocument;
    const QFileInfo target(pdfPath);
    if (pdfPath.isEmpty() || !IsWritableFolder(target.absolutePath()))
        return kExportOutputUnwritable;
    // Must come before RemoveStale, which would otherwise delete the source.
    if (NamesTheSource(pdfPath, source_))
        return kExportOutputIsSource;
    if (!RemoveStale(pdfPath))
        return kExportOutputUnwritable;
    const long status = Convert(target.absoluteFilePath());
    // The next OpenDocuments on this thread then gets a fresh profile.
    if (RunMisbehaved(status))
        OfficeProfile::DiscardThreadProfile();
    return status;
}

long OfficeApplication::Convert(const QString& pdfPath)
{
    // The profile argument keeps this run apart from an office using the user's own profile, whose
    // lock would get in the way.
    const QStringList arguments{QStringLiteral("--headless"),
                                QStringLiteral("--norestore"),
                                QStringLiteral("-env:UserInstallation=") + profile_url_,
                                QStringLiteral("--convert-to"),
                                QStringLiteral("pdf"),
                                QStringLiteral("--outdir"),
                                output_folder_->path(),
                                source_};
    const OfficeRunResult run = RunOfficeProgram(program_, arguments, CurrentOfficeSettings().timeout);
    last_output_ = run.output;
    // The order matters: a run that never started has exit code -1, which would read as
    // kExportNoDocument, and a timed-out run is killed, so it can also show as crashed.
    if (!run.started)
        return kExportNotStarted;
    if (run.timedOut)
        return kExportTimedOut;
    if (run.crashed)
        return kExportCrashed;
    if (run.exitCode != 0)
        return run.exitCode;
    // The folder is ours alone: whatever PDF is in it is this run's.
    const QStringList produced =
        QDir(output_folder_->path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    // The office can exit with 0 without writing a PDF; its printed message then tells an
    // unloadable source from other causes.
    if (produced.isEmpty())
        return run.output.contains("source file could not be loaded") ? kExportSourceNotLoaded
                                                                      : kExportNoOutput;
    // QFile::rename does not overwrite, so it relies on the old file having been removed. Across
    // file systems it falls back to copying.
    if (!QFile::rename(output_folder_->filePath(produced.first()), pdfPath))
        return kExportOutputUnwritable;
    return 0;
}

bool OfficeApplication::Close()
{
    source_.clear();
    if (!output_folder_)
        return true;
    const bool removed = output_folder_->remove();
    output_folder_.reset();
    return removed;
}

void OfficeApplication::Quit()
{
    Close();
    program_.clear();
}

QString OfficeApplication::Version()
{
    if (program_.isEmpty())
        return QString();
    const OfficeRunResult run =
        RunOfficeProgram(program_, {QStringLiteral("--version")}, CurrentOfficeSettings().probeTimeout);
    last_output_ = run.output;
    if (!run.Succeeded())
        return QString();
    return ParseOfficeVersion(QString::fromLocal8Bit(run.output));
}

QString ParseOfficeVersion(const QString& versionLine)
{
    // The digit must begin a word, so the 2 in "Build2" does not count. Without a match the
    // captured text is empty.
    static const QRegularExpression word(QStringLiteral("(?:^|\\s)(\\d\\S*)"));
    return word.match(versionLine).captured(1);
}

}  // namespace velqo
