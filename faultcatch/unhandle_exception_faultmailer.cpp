/*
 * Extends the dump-writing crash handler with the start of a report sender. The constructor builds
 * the sender's path and JSON argument while Qt may still be used; at the crash the filter only
 * lets the base class write the dump and then starts the prepared launch.
 */
#include "faultcatch/unhandle_exception_faultmailer.h"

#include "libbedrock/directory_manager.h"
#include "libbedrock/program_names.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace velqo {

namespace {

// Fixed texts the report sender and the upload expect; the module keeps the
// name it has on the wire.
constexpr char kToken[] = "qomel";
constexpr char kModule[] = "mirolan.exe";
constexpr char kVersion[] = "2.0.1.0";

}  // namespace

UnhandleExceptionFaultmailer::UnhandleExceptionFaultmailer()
{
    const QString program = DirectoryManagerImpl().GetApplicationDirPath() + QLatin1Char('/') +
                            QLatin1String(program_names::kFaultMailer);
    launch_ = DetachedLaunch(QFile::encodeName(program).toStdString(),
                             {"-json", GetCommandAgruments().toUtf8().toStdString()});
}

LONG UnhandleExceptionFaultmailer::UnhandleExceptionFilter(EXCEPTION_POINTERS* pointers)
{
    const LONG verdict = UnhandleExceptionImplMoreInfo::UnhandleExceptionFilter(pointers);
    // Comes after the dump because the sender packs the crash folder as soon as its window is set
    // up and could otherwise miss the new file. It also runs when no dump could be written.
    ExecuteFaultmailer();
    return verdict;
}

void UnhandleExceptionFaultmailer::ExecuteFaultmailer()
{
    // The returned process id is dropped: a failed start does not change the verdict.
    launch_.Start();
}

QString UnhandleExceptionFaultmailer::GetCommandAgruments()
{
    QJsonObject arguments;
    arguments.insert(QStringLiteral("token"), QLatin1String(kToken));
    arguments.insert(QStringLiteral("module"), QLatin1String(kModule));
    arguments.insert(QStringLiteral("version"), QLatin1String(kVersion));
    return QString::fromUtf8(QJsonDocument(arguments).toJson());
}

}  // namespace velqo
