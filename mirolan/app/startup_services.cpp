/*
 * Start-up chores that do not depend on one another: crash handling, clearing leftovers of an
 * update, launching the updater and checking the user's data folder. The versions without a folder
 * argument look up the real folders and pass them to the "In" or "At" version, which does the work
 * and returns a result. The install journal decides whether the clean-up may delete anything.
 */
#include "mirolan/app/startup_services.h"

#include "faultcatch/exception_manager.h"
#include "faultcatch/unhandle_exception_faultmailer.h"
#include "libbedrock/board_message_dao.h"
#include "libbedrock/detached_start.h"
#include "libbedrock/directory_manager.h"
#include "libbedrock/install_journal.h"
#include "libbedrock/program_names.h"
#include "libbedrock/storage_alarm.h"
#include "libuiparts/shared_toast.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <glog/logging.h>

#include <atomic>
#include <list>
#include <mutex>

namespace velqo {

namespace {

std::atomic<bool> g_crash_handler_installed{false};

}  // namespace

void InstallCrashHandler()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        // Both live until the process ends: the filter may run at its very end.
        auto* handler = new UnhandleExceptionFaultmailer;
        new ExceptionManager(handler);
        // Set last, so a true answer from IsCrashHandlerInstalled means both constructors have
        // returned.
        g_crash_handler_installed = true;
    });
}

bool IsCrashHandlerInstalled()
{
    return g_crash_handler_installed;
}

void DeleteOldFiles()
{
    DeleteOldFilesIn(QCoreApplication::applicationDirPath());
}

int DeleteOldFilesIn(const QString& folder)
{
    // While the updater's journal is there, an install runs or waits to be
    // rolled back, and the "*.old" files are the way back.
    if (IsInstallJournalPresent(folder)) {
        LOG(INFO) << "start-up: an install is under way; its .old files stay";
        return 0;
    }
    int removed = 0;
    const QDir dir(folder);
    // QDir matches name filters without regard to case and leaves out hidden entries by default,
    // so "a.OLD" is listed and ".a.old" is not.
    for (const QFileInfo& entry : dir.entryInfoList({QStringLiteral("*.old")})) {
        // A link is removed as a link; a folder of that name stays.
        if (entry.isFile() && QFile::remove(entry.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

void StartUpdater()
{
    StartUpdaterIn(QCoreApplication::applicationDirPath(), QDir::currentPath());
}

bool StartUpdaterIn(const QString& program_folder, const QString& working_folder)
{
    const QString updater = program_folder + QLatin1Char('/') + QLatin1String(program_names::kUpdater);
    // The result tells whether the launch worked, not whether an update did; StartUpdater drops
    // it.
    return StartDetached(updater,
                         {QStringLiteral("-update"), QStringLiteral("-startup"), QStringLiteral("-silent")},
                         working_folder);
}

void TestBoardMessageDao(BoardMessageDao& store)
{
    BoardMessage first;
    store.First(first);
    BoardMessage last;
    store.Last(last);
    std::list<BoardMessage> second;
    // The same second is given as both bounds, which narrows the lookup to that one second.
    store.Lookup(kBoardStoreProbeSecond, kBoardStoreProbeSecond, second);
}

bool CheckUserDataFolder()
{
    return CheckUserDataFolderAt(DirectoryManagerImpl().GetUserDataDirPath());
}

bool CheckUserDataFolderAt(const QString& folder)
{
    // An empty text means the folder is usable; otherwise the text is the reason handed to the
    // alarm.
    const QString trouble = StorageAlarm::FolderTrouble(folder);
    if (trouble.isEmpty())
        return true;
    StorageAlarm::Instance()->Report(QStringLiteral("the per-user folder ") + folder, trouble);
    transientInformation(nullptr, QString::fromUtf8(StorageAlarm::kUserNotice), QString(), 8);
    return false;
}

}  // namespace velqo
