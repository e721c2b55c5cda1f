#pragma once

#include "update/download_app_file_thread.h"

namespace velqo {

// A variant of the download worker that downloads nothing: it lists the
// changed files as the worker does and only checks that the program
// folder's "downloads" folder holds exactly them, each at its path with its
// digest. Emits one DownloadFinish with the result.
class DownloadAppFileThreadEx : public DownloadAppFileThread {
    Q_OBJECT
public:
    DownloadAppFileThreadEx() = default;
    ~DownloadAppFileThreadEx() override { wait(); }

protected:
    void run() override;
};

}  // namespace velqo
