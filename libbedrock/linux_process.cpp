/*
 * Answers process queries by reading /proc afresh on each call; nothing is kept between calls. The
 * name lookups first take a sorted snapshot of live ids and then resolve each id's name. A process
 * that vanishes between the two steps can no longer be resolved and is passed over. The
 * list-filling methods append to the caller's container without clearing it.
 */
#include "libbedrock/linux_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace velqo {

namespace {

const QString kProcRoot = QStringLiteral("/proc");

// An empty entry yields "/proc/42/", the process folder itself, which OwnedByCurrentUser relies
// on.
QString ProcEntry(uint32_t pid, const char* entry)
{
    return kProcRoot + QLatin1Char('/') + QString::number(pid) + QLatin1Char('/') + QLatin1String(entry);
}

// State letter and parent id from /proc/PID/stat ("pid (comm) state ppid
// ..."; comm may hold spaces and parentheses).
bool ReadStat(uint32_t pid, char& state, uint32_t& parent)
{
    QFile stat(ProcEntry(pid, "stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The last ')' ends comm, since comm may hold one itself: "7 (a) b) S 1" leaves " S 1", while
    // the first ')' would leave " b) S 1".
    const int close = line.lastIndexOf(')');
    if (close < 0)
        return false;
    // simplified() drops the leading space, so field 0 is the state letter and field 1 the parent
    // id.
    const QList<QByteArray> fields = line.mid(close + 1).simplified().split(' ');
    if (fields.size() < 2 || fields.at(0).isEmpty())
        return false;
    state = fields.at(0).at(0);
    parent = fields.at(1).toUInt();
    return true;
}

// A zombie has ended already; it only waits to be reaped.
bool IsAlive(uint32_t pid)
{
    char state = 0;
    uint32_t parent = 0;
    // An id whose stat cannot be read counts as not alive. 'X' marks a dead process.
    return ReadStat(pid, state, parent) && state != 'Z' && state != 'X';
}

// Ids of all live processes in ascending order; false when /proc cannot be
// read.
bool Snapshot(std::vector<uint32_t>& pids)
{
    QDir proc(kProcRoot);
    if (!proc.exists())
        return false;
    // /proc also holds folders such as "sys"; only names that parse as a number are processes.
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const uint32_t pid = entry.toUInt(&numeric);
        if (numeric && IsAlive(pid))
            pids.push_back(pid);
    }
    // Sorted as numbers, because text order puts 10 before 9. KillProcess depends on this to pick
    // the lowest matching id.
    std::sort(pids.begin(), pids.end());
    return true;
}

// The executable's path; empty when the link is not readable (another user's
// process, a kernel thread).
QString ExecutableOf(uint32_t pid)
{
    QString target = QFile::symLinkTarget(ProcEntry(pid, "exe"));
    // The kernel adds this suffix once the running file has been unlinked or replaced. Cutting it
    // lets the process still match the path it was started from.
    const QString deleted = QStringLiteral(" (deleted)");
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    return target;
}

// The executable's file name, or the kernel's short name when the link is
// not readable (another user's process, a kernel thread).
bool NameOf(uint32_t pid, std::wstring& name)
{
    const QString target = ExecutableOf(pid);
    if (!target.isEmpty()) {
        name = QFileInfo(target).fileName().toStdWString();
        return true;
    }
    QFile comm(ProcEntry(pid, "comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = comm.readAll().trimmed();
    if (line.isEmpty())
        return false;
    // The kernel cuts comm to 15 bytes, so a longer name appears here only in its short form.
    name = QFile::decodeName(line).toStdWString();
    return true;
}

// The owner of /proc/PID normally is the process's effective user, hence the comparison with
// geteuid(). A process that has gone makes stat fail and gives false.
bool OwnedByCurrentUser(uint32_t pid)
{
    struct stat info;
    const QByteArray path = QFile::encodeName(ProcEntry(pid, ""));
    return ::stat(path.constData(), &info) == 0 && info.st_uid == ::geteuid();
}

// The path as the kernel shows it in /proc/PID/exe: absolute, links resolved.
QString KernelPath(const QString& path)
{
    const QFileInfo info(path);
    // canonicalFilePath() is empty for a file that does not exist. The cleaned absolute path then
    // still matches a process whose executable was deleted.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

}  // namespace

// Stops at the first match. False means either no match or an unreadable /proc.
bool LinuxProcess::IsRunProcess(const std::wstring& name)
{
    std::vector<uint32_t> pids;
    if (!Snapshot(pids))
        return false;
    std::wstring candidate;
    return std::any_of(pids.begin(), pids.end(),
                       [&](uint32_t pid) { return NameOf(pid, candidate) && candidate == name; });
}

// Ends at most one process: the lowest id with this name that belongs to the caller. The result
// tells only whether /proc was read, so true also comes back when nothing matched.
bool LinuxProcess::KillProcess(const std::wstring& name)
{
    std::vector<uint32_t> pids;
    if (!Snapshot(pids))
        return false;
    std::wstring candidate;
    for (uint32_t pid : pids) {
        if (NameOf(pid, candidate) && candidate == name && OwnedByCurrentUser(pid)) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
            break;
        }
    }
    return true;
}

// Gives 0 for a process that is missing or has ended, which is also what the kernel reports for a
// process without a parent.
uint32_t LinuxProcess::GetParentProcessId(uint32_t pid)
{
    char state = 0;
    uint32_t parent = 0;
    return ReadStat(pid, state, parent) && state != 'Z' && state != 'X' ? parent : 0;
}

// Adds one name per process, so a program running three times appears three times.
bool LinuxProcess::GetProcessNameList(std::list<std::wstring>& names)
{
    std::vector<uint32_t> pids;
    if (!Snapshot(pids))
        return false;
    std::wstring name;
    for (uint32_t pid : pids) {
        if (NameOf(pid, name))
            names.push_back(name);
    }
    return true;
}

bool LinuxProcess::GetProcessNameByProcessId(uint32_t pid, std::wstring& name)
{
    // Filled separately so that name stays unchanged when the lookup fails.
    std::wstring found;
    if (!IsAlive(pid) || !NameOf(pid, found))
        return false;
    name = found;
    return true;
}

bool LinuxProcess::GetProcessIdByProcessName(const std::wstring& name, std::list<uint32_t>& ids)
{
    std::vector<uint32_t> pids;
    if (!Snapshot(pids))
        return false;
    std::wstring candidate;
    for (uint32_t pid : pids) {
        if (NameOf(pid, candidate) && candidate == name)
            ids.push_back(pid);
    }
    return true;
}

bool LinuxProcess::GetOwnProcessIdsByExecutable(const std::wstring& path, std::list<uint32_t>& ids)
{
    std::vector<uint32_t> pids;
    if (!Snapshot(pids))
        return false;
    // Resolved once before the loop into the form ExecutableOf returns, so that plain equality is
    // enough.
    const QString wanted = KernelPath(QString::fromStdWString(path));
    for (uint32_t pid : pids) {
        // The calling process is left out, so a program can look for other instances of itself.
        if (pid != static_cast<uint32_t>(::getpid()) && OwnedByCurrentUser(pid) &&
            ExecutableOf(pid) == wanted)
            ids.push_back(pid);
    }
    return true;
}

}  // namespace velqo
