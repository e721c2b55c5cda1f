#pragma once

#include "update/download_file.h"
#include "update/update_staging.h"

namespace velqo {

class DirectoryTree;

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

private:
    bool Fetch();
    bool DownloadManifest(DirectoryTree& manifest);

    UpdateStaging staging_;
};

}  // namespace velqo
