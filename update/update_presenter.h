#pragma once

#include "libuiparts/presenter.h"
#include "update/version_update_info.h"

#include <QThread>

#include <memory>

namespace velqo {

class DownloadAppFileThread;
class DownloadConfigFileThread;
class UpdateMainWindow;
class UpdateModel;

// The updater's logic: runs the version check, decides what to show or ask,
// starts the download and installs the verified files. It owns its view,
// model and workers; workers still running when it goes are asked to stop
// and joined first.
class UpdatePresenter : public Presenter {
    Q_OBJECT
public:
    UpdatePresenter();
    ~UpdatePresenter() override;

    // Builds view and model, finishes an install an earlier updater left
    // half done, and starts the version check; true.
    bool Initialize() override;

    // Each starts only when no worker runs; a download only after a check
    // reported a newer version. True when the worker was started.
    bool StartVersionCheck();
    bool StartDownload();

    // The update description's address names the teacher client.
    static bool IsTeacherClient();
    // Ends the running client (see UpdaterSettings for the waits).
    static void StopClient();
    // Starts the client again.
    static void RestartClient();
    // "|" and each run of two blanks become line breaks.
    static QString FormatReleaseNotes(const QString& description);

    int GetNetworkFailed() const { return network_failed_; }
    UpdateMainWindow* View() const;
    UpdateModel* Model() const;

public slots:
    virtual void OnVersionInfo(VersionUpdateInfo info);
    virtual void OnDownloadProgress(ulong progress, ulong total);
    virtual void OnDownloadFinish(bool result);
    virtual void OnNetworkConnectionFailed();

private:
    // A check that has reported counts as done: it only has to return.
    bool WorkerRunning();
    void MarkCheckReported() { check_reported_ = true; }
    // Stops every worker and waits for it; blocked signals are released.
    void StopWorkers();
    // A hidden updater that has nothing more to show ends.
    bool IsHidden() const;
    void CloseView();
    bool Install();
    // A forced update ends the client on a thread of its own (up to the
    // settings' passes of waits); the new version is offered after.
    void StartClientStop();
    void OnClientStopped();

    DownloadConfigFileThread* check_worker_ = nullptr;
    DownloadAppFileThread* download_worker_ = nullptr;
    std::unique_ptr<QThread> stop_worker_;
    bool check_reported_ = false;
    int network_failed_ = 0;
};

}  // namespace velqo
