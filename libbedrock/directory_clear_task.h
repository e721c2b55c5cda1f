#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace velqo {

// Removes old files and folders below one folder. What counts as old is
// decided by two replaceable predicates on absolute paths.
class DirectoryClearTask {
public:
    using Restrict = std::function<bool(const QString& path)>;

    // Both filters start as the default age test.
    explicit DirectoryClearTask(const QString& folder);

    void SetTaskDir(const QString& folder);
    QString GetTaskDir() const;
    void SetFileRestrict(const Restrict& restrict);
    Restrict GetFileRestrict() const;
    void SetDirRestrict(const Restrict& restrict);
    Restrict GetDirRestrict() const;

    // Clears below the task folder; the task folder itself always stays.
    void DoWork();

    // The default age test: modified before today, or modified today in an
    // hour earlier than the current hour minus 10.
    static bool IsOutdated(const QDateTime& modified, const QDateTime& now);
    static bool IsPathOutdated(const QString& path);

private:
    void TraverseDir(const QString& folder);

    Restrict dir_restrict_;
    Restrict file_restrict_;
    QString task_dir_;
};

}  // namespace velqo
