#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>

namespace velqo {

struct OfficeRunResult {
    bool started = false;
    bool timedOut = false;
    bool crashed = false;
    int exitCode = -1;
    QByteArray output;  // standard output and error together

    bool Succeeded() const { return started && !timedOut && !crashed && exitCode == 0; }
};

// The absolute path of the program (searched on the current PATH unless it
// is absolute already); empty when there is no such executable.
QString FindOfficeProgram(const QString& program);

// One run of the program with an argument list (no shell), stdin closed.
// The program runs in a process group of its own: LibreOffice's launcher
// starts the real office as a child, so after every run (done, failed,
// crashed or timed out) whatever is left of the group is ended, and the
// call returns once it has gone.
OfficeRunResult RunOfficeProgram(const QString& program, const QStringList& arguments,
                                 std::chrono::milliseconds timeout);

}  // namespace velqo
