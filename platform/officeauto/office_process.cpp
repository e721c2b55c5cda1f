#include "platform/officeauto/office_process.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <chrono>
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
constexpr std::chrono::milliseconds kGroupGoneWait{5000};

// A process of the group that has not ended yet (a zombie has ended; only
// its new parent has not collected it).
bool GroupHasLiveMember(pid_t group)
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // pid (name) state ppid pgrp ...; the name may hold anything.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[0] != "Z" && fields[2].toLongLong() == group)
            return true;
    }
    return false;
}

// Ends whatever is left of the group: LibreOffice's launcher can leave the
// office it started running after it has itself ended, holding the profile.
// The group's number cannot be given to a new process while any member
// lives, so this never signals a stranger's group.
void EndGroup(pid_t group)
{
    // Never kill(-0): that would be our own process group.
    if (group <= 0 || ::kill(-group, SIGKILL) != 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + kGroupGoneWait;
    while (GroupHasLiveMember(group) && std::chrono::steady_clock::now() < deadline)
        QThread::msleep(2);
}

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
    const auto group = static_cast<pid_t>(process.processId());
    if (!process.waitForFinished(waitMs) && process.state() != QProcess::NotRunning) {
        result.timedOut = true;
        if (group > 0)
            ::kill(-group, SIGKILL);
        process.waitForFinished(kReapAfterKillMs);
    }
    EndGroup(group);
    result.output = process.readAll();
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    return result;
}

}  // namespace velqo
