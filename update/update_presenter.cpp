/*
 * Drives an update from the version check to the installed files. Initialize repairs what an
 * earlier run left behind, builds window and model and starts the check; OnVersionInfo stores the
 * result in the model and picks the next step. StartDownload relies on that stored result, and
 * OnDownloadFinish installs the files and shows the outcome. The workers run on threads of their
 * own and report through queued signals, so the handlers run in the presenter's thread, where they
 * may touch the widgets.
 */
#include "update/update_presenter.h"

#include "libuiparts/message_functions.h"
#include "update/client_process.h"
#include "update/download_app_file_thread.h"
#include "update/download_config_file_thread.h"
#include "update/install_pass.h"
#include "update/update_flags.h"
#include "update/update_model.h"
#include "update/update_server_config.h"
#include "update/update_staging.h"
#include "update/update_windows.h"
#include "update/updater_settings.h"

#include <QCoreApplication>
#include <QEvent>

#include <functional>

namespace velqo {

namespace {

// Runs a step when the scope ends, however it ends.
class AtExit {
public:
    explicit AtExit(std::function<void()> step) : step_(std::move(step)) {}
    // Runs on a plain return and during an exception alike. The step must be callable and must not
    // throw, because an exception leaving a destructor ends the process.
    ~AtExit() { step_(); }
    AtExit(const AtExit&) = delete;
    AtExit& operator=(const AtExit&) = delete;

private:
    std::function<void()> step_;
};

}  // namespace

UpdatePresenter::UpdatePresenter() = default;

UpdatePresenter::~UpdatePresenter()
{
    // The threads must be stopped first: destroying a QThread that still runs aborts the program,
    // and a late signal would reach a view already deleted.
    StopWorkers();
    delete check_worker_;
    check_worker_ = nullptr;
    delete download_worker_;
    download_worker_ = nullptr;
    QWidget* view = GetView();
    // Detached before it is deleted, so that GetView never hands out a dangling pointer; the model
    // below is treated alike.
    SetView(nullptr);
    delete view;
    velqo::Model* model = GetModel();
    SetModel(nullptr);
    delete model;
}

bool UpdatePresenter::Initialize()
{
    const QString folder = UpdaterProgramDir();
    // An install cut short leaves the installation half replaced: put it
    // back before anything else.
    RecoverInterruptedInstall(folder);
    UpdateStaging::RemoveStale(folder);

    UpdateMainWindowEx* window = nullptr;
    if (IsTeacherClient())
        window = new TeacherUpdateWindow();
    else
        window = new StudentUpdateWindow();
    // Presenter, view and model are linked before the window builds itself, so that it can already
    // reach them.
    window->SetPresenter(this);
    SetView(window);
    SetModel(new UpdateModel());
    window->InitializeWindow();
    // Comes last because the handlers of the check use View() and Model() without testing them.
    StartVersionCheck();
    return true;
}

UpdateMainWindow* UpdatePresenter::View() const
{
    return static_cast<UpdateMainWindow*>(const_cast<UpdatePresenter*>(this)->GetView());
}

UpdateModel* UpdatePresenter::Model() const
{
    // The cast is unchecked; it holds because Initialize sets nothing but an UpdateModel here.
    return static_cast<UpdateModel*>(const_cast<UpdatePresenter*>(this)->GetModel());
}

bool UpdatePresenter::WorkerRunning()
{
    if (stop_worker_ && !stop_worker_->isFinished())
        return true;
    if (check_worker_ && !check_worker_->isFinished()) {
        // An unreported check may be blocked in its emit until the handler returns in this very
        // thread. Waiting for it here, for instance while the question is open, would deadlock, so
        // it counts as running.
        if (!check_reported_)
            return true;
        // Only the short way out of the thread is left. Waiting for it lets StartVersionCheck
        // delete the worker right after.
        check_worker_->wait();
    }
    return download_worker_ && !download_worker_->isFinished();
}

bool UpdatePresenter::StartVersionCheck()
{
    if (WorkerRunning())
        return false;
    delete check_worker_;
    check_worker_ = new DownloadConfigFileThread();
    // Belongs to the new worker; left at true, it would make WorkerRunning wait for a check that
    // has not reported yet.
    check_reported_ = false;
    // Blocking: the worker waits while the question is open.
    connect(check_worker_, &DownloadConfigFileThread::VersionInfo, this, &UpdatePresenter::OnVersionInfo,
            Qt::BlockingQueuedConnection);
    connect(check_worker_, &DownloadConfigFileThread::NetworkConnectionFailed, this,
            &UpdatePresenter::OnNetworkConnectionFailed, Qt::BlockingQueuedConnection);
    check_worker_->start(QThread::InheritPriority);
    return true;
}

bool UpdatePresenter::StartDownload()
{
    // State 0 is the check's result for a newer version. The model is missing until Initialize has
    // run.
    if (WorkerRunning() || !Model() || Model()->GetVersionInfo().state != 0)
        return false;
    delete download_worker_;
    download_worker_ = new DownloadAppFileThread();
    connect(download_worker_, &DownloadAppFileThread::DownloadProgress, this,
            &UpdatePresenter::OnDownloadProgress, Qt::QueuedConnection);
    connect(download_worker_, &DownloadAppFileThread::DownloadFinish, this,
            &UpdatePresenter::OnDownloadFinish, Qt::QueuedConnection);
    download_worker_->start();
    return true;
}

void UpdatePresenter::StopWorkers()
{
    DownloadFile* workers[] = {check_worker_, download_worker_};
    for (DownloadFile* worker : workers) {
        if (!worker)
            continue;
        // After the disconnect no new call can be queued; the removal below
        // drops those already queued, which releases a worker blocked in a
        // blocking emit.
        disconnect(worker, nullptr, this, nullptr);
        worker->requestInterruption();
    }
    if (stop_worker_) {
        disconnect(stop_worker_.get(), nullptr, this, nullptr);
        stop_worker_->requestInterruption();
    }
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    // Joining starts only after all workers are disconnected and the queued calls are gone.
    // Waiting any earlier could hang on a check worker still blocked in its signal.
    for (DownloadFile* worker : workers) {
        if (worker)
            worker->wait();
    }
    if (stop_worker_)
        stop_worker_->wait();
}

bool UpdatePresenter::IsTeacherClient()
{
    auto* configurator = new UpdateServerConfigFiles();
    // Matches "teacher" anywhere in the finished address, the file name included, and is
    // case-sensitive: "win7_teacher" matches, "Teacher" does not.
    const bool teacher = QString::fromStdWString(configurator->GetUrl()).contains(QLatin1String("teacher"));
    delete configurator;
    return teacher;
}

void UpdatePresenter::StopClient()
{
    // Runs on the stop thread, so it uses no members and no widgets. When the configuration cannot
    // be read, the name falls back to the usual one.
    UpdateServerConfig record;
    if (!UpdateServerConfigFiles::ReadConfig(record))
        record.file = "update.ini";
    const UpdaterSettings& settings = GetUpdaterSettings();
    EndClient(ClientProgramFrom(UpdaterProgramDir(), QString::fromUtf8(record.file.c_str())),
              settings.stop_passes, settings.stop_interval_ms);
}

void UpdatePresenter::RestartClient()
{
    StartClient(ClientProgramFrom(UpdaterProgramDir(), QStringLiteral("update.ini")));
}

QString UpdatePresenter::FormatReleaseNotes(const QString& description)
{
    QString notes = description;
    // "a|b  c" becomes three lines. A single blank stays, and four blanks in a row give two
    // breaks.
    notes.replace(QLatin1Char('|'), QLatin1Char('\n'));
    notes.replace(QLatin1String("  "), QLatin1String("\n"));
    return notes;
}

bool UpdatePresenter::IsHidden() const
{
    const UpdateFlags& flags = GetUpdateFlags();
    return flags.silent || flags.startup;
}

void UpdatePresenter::CloseView()
{
    if (View())
        View()->close();
}

void UpdatePresenter::OnVersionInfo(VersionUpdateInfo info)
{
    // Marked as done only once this returns: the worker waits for it.
    const AtExit reported([this] { MarkCheckReported(); });
    // Stored before any page is shown, because ShowNewVersionPage takes the notes from the model
    // and StartDownload checks the state there.
    Model()->SetVersionInfo(info);
    if (info.state == 0) {
        if (info.isforce != 0) {
            // Returning at once releases the check worker; OnClientStopped shows the window later,
            // when the client has been dealt with.
            StartClientStop();
            return;
        }
        if (GetUpdateFlags().startup) {
            const QMessageBox::StandardButton answer = showQuestion(
                nullptr, QStringLiteral("检查到有新版客户端，请确认是否更新"), QString(), QString(), 0);
            if (answer != QMessageBox::Yes) {
                CloseView();
                return;
            }
        }
        View()->show();
        View()->ShowNewVersionPage();
    } else if (info.state == 1) {
        View()->ShowUpToDatePage();
        if (IsHidden())
            CloseView();
    }
}

void UpdatePresenter::StartClientStop()
{
    // Replacing the old thread object is possible because no check starts while a stop thread
    // runs, so a former one has finished by now.
    stop_worker_.reset(QThread::create(&UpdatePresenter::StopClient));
    connect(stop_worker_.get(), &QThread::finished, this, &UpdatePresenter::OnClientStopped);
    stop_worker_->start();
}

void UpdatePresenter::OnClientStopped()
{
    View()->show();
    View()->ShowNewVersionPage();
}

void UpdatePresenter::OnNetworkConnectionFailed()
{
    const AtExit reported([this] { MarkCheckReported(); });
    // Set before the page is shown, since ShowFailedPage reads it to choose its text.
    network_failed_ = 1;
    View()->ShowFailedPage();
    // Nobody would ever see the failure page of a hidden updater.
    if (IsHidden() && !View()->isVisible())
        CloseView();
}

void UpdatePresenter::OnDownloadProgress(ulong progress, ulong total)
{
    View()->SetDownloadProgress(progress, total);
}

void UpdatePresenter::OnDownloadFinish(bool result)
{
    bool installed = false;
    if (download_worker_) {
        // The finish signal is queued from inside the worker, so its thread may still be on the
        // way out when this runs.
        download_worker_->wait();
        if (result)
            installed = Install();
        // Follows Install, which copies from the staged tree, and runs after failures too, so that
        // no downloads are left behind.
        download_worker_->RemoveStaging();
    }
    if (installed) {
        View()->ShowSucceededPage();
        return;
    }
    View()->ShowFailedPage();
    if (IsHidden() && !View()->isVisible())
        CloseView();
}

bool UpdatePresenter::Install()
{
    InstallPass pass(download_worker_->StagedTree(), UpdaterProgramDir());
    const int failures = pass.CopyDownloads();
    // Called even when copies failed, since it is given their number to decide by. Two failed
    // copies still make the result false, however well this step goes.
    const bool resolved = pass.CommitOrRollback(failures);
    return failures == 0 && resolved;
}

}  // namespace velqo
