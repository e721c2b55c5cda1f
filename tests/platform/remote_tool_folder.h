#pragma once

#include "platform/remotetool/remote_tool_files.h"
#include "platform/remotetool/remote_tool_processes.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace velqo::test {

// A program folder holding the stand-in remote-control program as
// "tool/tool". Copies of it still running when the folder goes are ended
// (they run this folder's executable, so nothing else is touched).
class RemoteToolFolder {
public:
    RemoteToolFolder(const QString& folder, const QString& fake_program) : folder_(folder)
    {
        QDir().mkpath(folder_ + QStringLiteral("/tool"));
        installed_ = QFile::copy(fake_program, ToolPath());
    }
    ~RemoteToolFolder() { EndRemoteToolProcesses(ToolPath()); }
    RemoteToolFolder(const RemoteToolFolder&) = delete;
    RemoteToolFolder& operator=(const RemoteToolFolder&) = delete;

    bool Installed() const { return installed_; }
    QString Folder() const { return folder_; }
    QString ToolPath() const { return RemoteToolPath(folder_); }
    QString AccountPath() const { return RemoteToolAccountPath(folder_); }

    // What the next copy writes, after how long, and whether it then exits.
    void SetBehaviour(const QString& client_id, const QString& password, int delay_ms = 0, bool exit = false)
    {
        QString text = QStringLiteral("delay_ms=%1\n").arg(delay_ms);
        if (!client_id.isNull())
            text += QStringLiteral("ClientID=%1\n").arg(client_id);
        if (!password.isNull())
            text += QStringLiteral("Password=%1\n").arg(password);
        if (exit)
            text += QStringLiteral("exit=1\n");
        WriteFile(folder_ + QStringLiteral("/tool/behaviour"), text.toUtf8());
    }

    // Process ids of every copy started so far, in start order.
    QList<qint64> Starts() const
    {
        QList<qint64> ids;
        for (const QStringList& start : StartLines())
            ids.append(start.first().toLongLong());
        return ids;
    }

    // The arguments each copy was started with, in start order.
    QList<QStringList> StartArguments() const
    {
        QList<QStringList> arguments;
        for (QStringList start : StartLines()) {
            start.removeFirst();
            arguments.append(start);
        }
        return arguments;
    }

    static bool WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }

private:
    QList<QStringList> StartLines() const
    {
        QFile log(folder_ + QStringLiteral("/tool/starts.log"));
        QList<QStringList> lines;
        if (!log.open(QIODevice::ReadOnly))
            return lines;
        for (const QString& line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty())
                lines.append(line.trimmed().split(QLatin1Char(' ')));
        }
        return lines;
    }

    QString folder_;
    bool installed_ = false;
};

}  // namespace velqo::test
