#include "mirolan/app/google_log_helper.h"

#include "libbedrock/path_helpers.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <glog/logging.h>

#include <mutex>

#include <unistd.h>

namespace velqo {

namespace {

constexpr char kLogFolderName[] = "./logs/INFO/";
constexpr char kLogFileExtension[] = "log_";

std::mutex& SetupMutex()
{
    static std::mutex mutex;
    return mutex;
}

// glog keeps the program name it is given; it must outlive the logging.
const char* KeptProgramName(const std::string& program_path)
{
    static std::string kept;
    kept = program_path;
    return kept.c_str();
}

}  // namespace

std::string GoogleLogHelper::LogFolder()
{
    const QString folder = QString::fromStdWString(CreateTempDirectory(kLogFolderName));
    return QFile::encodeName(QDir::cleanPath(folder) + QLatin1Char('/')).toStdString();
}

GoogleLogHelper::GoogleLogHelper(const std::string& program_path)
{
    std::lock_guard<std::mutex> lock(SetupMutex());
    if (google::IsGoogleLoggingInitialized())
        return;
    const std::string folder = LogFolder();
    google::InitGoogleLogging(KeptProgramName(program_path));
    owns_logging_ = true;
    google::SetLogDestination(google::GLOG_INFO, folder.c_str());
    google::SetLogFilenameExtension(kLogFileExtension);
    // The other severities' own files go beside the INFO files rather than
    // into the shared temporary folder.
    FLAGS_log_dir = folder;
    FLAGS_alsologtostderr = true;
    // Colour only on a terminal: glog writes a line's colour reset after its
    // end, so in a file or pipe the reset begins whatever line comes next.
    FLAGS_colorlogtostderr = isatty(STDERR_FILENO) != 0;
    FLAGS_stop_logging_if_full_disk = true;
}

GoogleLogHelper::~GoogleLogHelper()
{
    std::lock_guard<std::mutex> lock(SetupMutex());
    if (owns_logging_)
        google::ShutdownGoogleLogging();
}

}  // namespace velqo
