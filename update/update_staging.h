#pragma once

#include <QString>

namespace velqo {

// A folder inside the program folder where one update is downloaded,
// unpacked and verified before anything installed is touched. Its name is
// unique ("downloads-<process id>-XXXXXX"), so two updaters never share one.
class UpdateStaging {
public:
    explicit UpdateStaging(const QString& program_dir);

    bool Create();
    bool IsCreated() const { return !folder_.isEmpty(); }
    QString Folder() const { return folder_; }
    // The unpacked files, laid out as in the program folder.
    QString TreeFolder() const;
    // Where the archive of changed file index is downloaded.
    QString ArchivePath(int index) const;
    QString ManifestPath(const QString& name) const;
    // Unpacks archive index into the tree and deletes it; false when the
    // archive is missing, damaged or holds a member that is refused.
    bool Unpack(int index);
    // Removes the whole folder (no shell; links are removed, not followed).
    void Remove();

    // Removes staging folders left by updaters that no longer run.
    static void RemoveStale(const QString& program_dir);

private:
    QString program_dir_;
    QString folder_;
};

}  // namespace velqo
