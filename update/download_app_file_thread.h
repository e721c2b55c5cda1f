#pragma once

#include "libbedrock/update_manifest.h"
#include "update/download_file.h"
#include "update/update_staging.h"

#include <vector>

namespace velqo {

// Fetches the manifest the update description points to, downloads every
// changed file's archive into a staging folder, unpacks and verifies them
// all, and only then ends the client. Emits DownloadProgress per file and
// one DownloadFinish (none when asked to stop). After a true result the
// staging tree waits to be installed; the worker removes it when it is
// destroyed.
class DownloadAppFileThread : public DownloadFile {
    Q_OBJECT
public:
    DownloadAppFileThread();
    ~DownloadAppFileThread() override;

    // The unpacked, verified files; valid after DownloadFinish(true).
    QString StagedTree() const;
    // Removes the staging folder.
    void RemoveStaging();

protected:
    void run() override;
    // Fetches the manifest and lists the files that differ from the
    // installed ones; false when the manifest cannot be fetched or is
    // refused.
    bool ReadChangedFiles(std::vector<ChangedFile>& changed);

private:
    bool Fetch();
    bool DownloadManifest(DirectoryTree& manifest);

    UpdateStaging staging_;
};

}  // namespace velqo
