/*
 * Reads a process tree's memory from Linux's /proc. Family notes the parent of each process and
 * keeps those whose chain of parents leads to the root; FamilyMemory then reads the memory of
 * each. Processes may end between these steps: their files read as empty, and they drop out of the
 * result.
 */
#include "bench/support/process_memory.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace bench {

namespace {

QByteArray ReadProc(long long pid, const char* file)
{
    QFile text(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    return text.open(QIODevice::ReadOnly) ? text.readAll() : QByteArray();
}

// The parent of a process from its stat line; 0 when it is gone.
long long ParentOf(long long pid)
{
    const QByteArray stat = ReadProc(pid, "stat");
    // The command name may hold blanks: fields count from its closing ")".
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return 0;
    // After the bracket and a blank come the state and the parent: "42 (my app) S 7" splits into S
    // and 7, so the parent is 7.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : 0;
}

std::vector<long long> Family(long long root)
{
    std::map<long long, long long> parents;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const long long pid = entry.toLongLong(&number);
        // Folders such as /proc/sys are no processes.
        if (number)
            parents[pid] = ParentOf(pid);
    }
    std::vector<long long> family;
    for (const auto& [pid, parent] : parents) {
        // Climbs from each process towards the root, which matches itself at once. With 130 under
        // 120 under 100, the climb from 130 passes 120 and ends at 100. It gives up at process 1
        // or at an unknown parent, so a process whose parent died and that was handed to process 1
        // is not counted.
        for (long long at = pid; at > 1; at = parents.count(at) ? parents[at] : 0) {
            if (at == root) {
                family.push_back(pid);
                break;
            }
        }
    }
    return family;
}

// Rss and Pss of smaps_rollup in MiB; false when the process is gone.
bool ReadMemory(long long pid, ProcessMemory* memory)
{
    const QByteArray rollup = ReadProc(pid, "smaps_rollup");
    // Also empty when this user may not read the file.
    if (rollup.isEmpty())
        return false;
    for (const QByteArray& line : rollup.split('\n')) {
        // A line such as "Rss:    2048 kB" becomes three words, and 2048 gives 2 MiB.
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() < 2)
            continue;
        if (words[0] == "Rss:")
            memory->rss_mib = words[1].toDouble() / 1024;
        else if (words[0] == "Pss:")
            memory->pss_mib = words[1].toDouble() / 1024;
    }
    memory->pid = pid;
    memory->name = ReadProc(pid, "comm").trimmed().toStdString();
    return true;
}

}  // namespace

std::vector<ProcessMemory> FamilyMemory(long long root)
{
    std::vector<ProcessMemory> family;
    for (long long pid : Family(root)) {
        ProcessMemory memory;
        if (ReadMemory(pid, &memory))
            family.push_back(memory);
    }
    return family;
}

ProcessMemory TotalMemory(const std::vector<ProcessMemory>& family)
{
    ProcessMemory total;
    for (const ProcessMemory& member : family) {
        if (total.name.empty())
            total = ProcessMemory{member.name, member.pid, 0, 0};
        // Resident sizes count a shared page once per process: 10 MiB shared by just two members
        // adds 20 here but 10 to the proportional sum.
        total.rss_mib += member.rss_mib;
        total.pss_mib += member.pss_mib;
    }
    return total;
}

void PrintFamilyMemory(const std::string& what, const std::vector<ProcessMemory>& family)
{
    if (!std::getenv("MIROLAN_BENCH_PROCESSES"))
        return;
    std::printf("%s:\n", what.c_str());
    for (const ProcessMemory& member : family)
        std::printf("  %-20s %8lld  rss %7.1f MiB  pss %7.1f MiB\n", member.name.c_str(), member.pid,
                    member.rss_mib, member.pss_mib);
    std::fflush(stdout);
}

}  // namespace bench
