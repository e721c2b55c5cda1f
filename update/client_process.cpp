#include "update/client_process.h"

#include "libbedrock/process_helpers.h"
#include "libbedrock/safe_name.h"
#include "update/download_file.h"
#include "update/update_description.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

namespace velqo {

namespace {

// Waits for interval_ms in short slices; false when the thread was asked to
// stop meanwhile.
bool Pause(int interval_ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < interval_ms) {
        if (CurrentThreadInterrupted())
            return false;
        QThread::msleep(static_cast<unsigned long>(qBound<qint64>(1, interval_ms - timer.elapsed(), 20)));
    }
    return !CurrentThreadInterrupted();
}

}  // namespace

QString ClientProgramFrom(const QString& folder, const QString& description)
{
    if (!IsSafeName(description))
        return QString();
    const QString exec = ReadUpdateDescription(folder + QLatin1Char('/') + description).exec;
    if (!IsSafeName(exec))
        return QString();
    return folder + QLatin1Char('/') + exec;
}

void EndClient(const QString& program, int passes, int interval_ms)
{
    if (program.isEmpty())
        return;
    for (int pass = 0; pass < passes; ++pass) {
        if (CurrentThreadInterrupted() || !IsProgramRunning(program))
            return;
        EndProgram(program);
        if (!Pause(interval_ms))
            return;
    }
}

bool StartClient(const QString& program)
{
    if (program.isEmpty())
        return false;
    // The client outlives the updater: it gets streams of its own, never the
    // updater's terminal or pipes.
    QProcess process;
    process.setProgram(program);
    process.setWorkingDirectory(QDir::currentPath());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

}  // namespace velqo
