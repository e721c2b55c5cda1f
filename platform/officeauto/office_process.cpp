#include "platform/officeauto/office_process.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <limits>

#include <signal.h>
#include <unistd.h>

namespace velqo {

namespace {

// Puts the child into a new session, so the whole group can be killed.
class GroupLeaderProcess : public QProcess {
protected:
    void setupChildProcess() override { ::setsid(); }
};

constexpr int kReapAfterKillMs = 10000;

}  // namespace

QString FindOfficeProgram(const QString& program)
{
    if (program.isEmpty())
        return QString();
    if (QFileInfo(program).isAbsolute()) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable() ? program : QString();
    }
    return QStandardPaths::findExecutable(program);
}

OfficeRunResult RunOfficeProgram(const QString& program, const QStringList& arguments,
                                 std::chrono::milliseconds timeout)
{
    OfficeRunResult result;
    GroupLeaderProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted())
        return result;
    result.started = true;
    const auto waitMs = static_cast<int>(
        std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 1, std::numeric_limits<int>::max()));
    if (!process.waitForFinished(waitMs) && process.state() != QProcess::NotRunning) {
        result.timedOut = true;
        // Never kill(-0): that would be our own process group.
        const auto group = static_cast<pid_t>(process.processId());
        if (group > 0)
            ::kill(-group, SIGKILL);
        process.waitForFinished(kReapAfterKillMs);
    }
    result.output = process.readAll();
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    return result;
}

}  // namespace velqo
