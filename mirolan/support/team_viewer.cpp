/*
 * Runs an outside program as a child process and learns the id and password it keeps in an account
 * file. Connect and Start both stop what is running, hook the process's started signal and launch
 * it; OnTvStarted then puts a polling reader on a worker thread. The reader's result is posted
 * back to the driver's thread, where OnGetLocalAccount stores it and emits SigGetLocalAccount.
 * read_generation_ ties a posted result to the read that made it, and StopReader advances it to
 * void earlier ones.
 */
#include "mirolan/support/team_viewer.h"

#include "libbedrock/directory_manager.h"
#include "libbedrock/text_helpers.h"
#include "mirolan/support/interruptible_worker.h"
#include "platform/remotetool/remote_tool_account.h"
#include "platform/remotetool/remote_tool_files.h"
#include "platform/remotetool/remote_tool_processes.h"

#include <QDebug>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>

namespace velqo {

namespace {

// Spent up to twice in one Stop: once waiting for the driver's own process, then again as the
// limit handed to EndRemoteToolProcesses.
constexpr int kKillWaitMs = 3000;
constexpr int kEnoughCharacters = 4;

}  // namespace

TeamViewer::TeamViewer() : TeamViewer(DirectoryManagerImpl().GetApplicationDirPath()) {}

TeamViewer::TeamViewer(const QString& program_folder, Timing timing)
    : program_folder_(program_folder), timing_(timing)
{
    RegisterToolWindowType();
    ReadClientId();
    // Creates process_, which Connect and Start use without a null check.
    InitProcess();
}

TeamViewer::~TeamViewer()
{
    Stop();
}

bool TeamViewer::Connect(const std::wstring& uid, const std::wstring& pwd)
{
    // Kept even when the call then returns false for an empty value or a missing program.
    remote_uid_ = uid;
    remote_pwd_ = pwd;
    if (process_->program().isEmpty() || uid.empty() || pwd.empty())
        return false;
    // QProcess refuses to start while it is still running, so the old process has to be gone
    // first.
    Stop();
    // A launch that fails never emits started and so leaves this connection behind; the unique
    // flag keeps the next attempt from adding a second one. A true result from this method means
    // only that the launch was requested.
    connect(process_.get(), &QProcess::started, this, &TeamViewer::OnTvStarted, Qt::UniqueConnection);
    StartProcess({QStringLiteral("-i"), QString::fromStdWString(remote_uid_), QStringLiteral("--Password"),
                  QString::fromStdWString(remote_pwd_)});
    return true;
}

bool TeamViewer::Start()
{
    // The program is empty when InitProcess found no tool file. It looks once, at construction, so
    // a file added later goes unnoticed until InitProcess runs again.
    if (process_->program().isEmpty())
        return false;
    Stop();
    connect(process_.get(), &QProcess::started, this, &TeamViewer::OnTvStarted, Qt::UniqueConnection);
    StartProcess(QStringList());
    return true;
}

void TeamViewer::SetRemotePwd(const std::wstring& pwd)
{
    remote_pwd_ = pwd;
}

std::wstring TeamViewer::GetRemotePwd()
{
    return remote_pwd_;
}

void TeamViewer::SetRemoteUid(const std::wstring& uid)
{
    remote_uid_ = uid;
}

std::wstring TeamViewer::GetRemoteUid()
{
    return remote_uid_;
}

void TeamViewer::SetLocalUid(const std::wstring& uid)
{
    local_uid_ = uid;
}

std::wstring TeamViewer::GetLocalUid()
{
    return local_uid_;
}

void TeamViewer::SetLocalPwd(const std::wstring& pwd)
{
    local_pwd_ = pwd;
}

std::wstring TeamViewer::GetLocalPwd()
{
    return local_pwd_;
}

void TeamViewer::Stop()
{
    // A read for a copy that is being ended would only report it gone.
    StopReader();
    if (process_ && process_->state() != QProcess::NotRunning) {
        // kill only asks for the end; the wait lets the process state catch up before a new start.
        process_->kill();
        process_->waitForFinished(kKillWaitMs);
    }
    EndRemoteToolProcesses(RemoteToolPath(program_folder_), kKillWaitMs);
}

void TeamViewer::ShowToolWindow(bool show)
{
    if (tool_window_ != 0)
        velqo::ShowToolWindow(tool_window_, show);
}

void TeamViewer::StartProcess(const QStringList& arguments)
{
    process_->setArguments(arguments.isEmpty() ? QStringList() : arguments);
    process_->start(QIODevice::ReadWrite);
}

void TeamViewer::ReadClientId()
{
    // Cleared first, so a failed read or parse leaves the id empty rather than stale.
    local_uid_.clear();
    RemoteToolAccount account;
    quint32 id = 0;
    if (ReadRemoteToolAccount(RemoteToolAccountPath(program_folder_), &account) &&
        ParseRemoteToolClientId(account.client_id, &id))
        local_uid_ = QString::number(id).toStdWString();
}

bool TeamViewer::GetToolPath(QString& path) const
{
    const QString tool = RemoteToolPath(program_folder_);
    if (!QFileInfo(tool).isFile()) {
        path.clear();
        return false;
    }
    path = tool;
    return true;
}

void TeamViewer::InitProcess()
{
    process_ = std::make_unique<QProcess>();
    QString path;
    if (GetToolPath(path))
        process_->setProgram(path);
    else
        qDebug().noquote() << QStringLiteral("远程协助文件缺失");
}

TeamViewer::AccountRead TeamViewer::WaitLocalAccount(const QString& tool_path, const QString& account_path,
                                                     Timing timing, InterruptibleWorker& worker)
{
    AccountRead read;
    for (int round = 0; round < timing.rounds; ++round) {
        // The sleep comes before the look, so the program gets round_ms to write its file. The
        // default 15 rounds of 1000 ms give up after about 15 seconds plus the time of the looks.
        if (!worker.Sleep(timing.round_ms))
            break;
        // The texts carry over between rounds while the window is set anew each time: an id found
        // in round 3 and a password found in round 5 end the loop together in round 5.
        read.window = FindAccount(tool_path, account_path, read.uid, read.pwd);
        if (read.uid.size() >= kEnoughCharacters && read.pwd.size() >= kEnoughCharacters && read.window != 0)
            break;
    }
    return read;
}

HWND TeamViewer::FindAccount(const QString& tool_path, const QString& account_path, QString& uid,
                             QString& pwd)
{
    RemoteToolAccount account;
    // The process check rejects an account file left by a copy that no longer runs; uid and pwd
    // then keep their earlier values.
    if (!ReadRemoteToolAccount(account_path, &account) || !IsRemoteToolProcess(account.pid, tool_path))
        return 0;
    if (!account.client_id.isEmpty())
        uid = account.client_id;
    if (!account.password.isEmpty())
        pwd = account.password;
    // The handle is the process id from the account file, with 0 meaning not found.
    return account.pid;
}

bool TeamViewer::ReaderRunning() const
{
    return reader_ && !reader_->Finished();
}

void TeamViewer::OnTvStarted()
{
    // One reader for each launch; Connect and Start make the connection again.
    disconnect(process_.get(), &QProcess::started, this, &TeamViewer::OnTvStarted);
    StopReader();
    // Taken after StopReader has advanced the number; a copy from before it would never match, and
    // the result would be dropped.
    const quint64 generation = read_generation_;
    const QString tool_path = RemoteToolPath(program_folder_);
    const QString account_path = RemoteToolAccountPath(program_folder_);
    const Timing timing = timing_;
    QPointer<TeamViewer> self(this);
    // The driver joins the reader before it goes, so posting to it is safe;
    // the result runs on the driver's thread.
    reader_ = std::make_unique<InterruptibleWorker>([=, driver = this](InterruptibleWorker& worker) {
        // Runs on the worker thread and reads only captured copies, not the driver's members.
        const AccountRead read = WaitLocalAccount(tool_path, account_path, timing, worker);
        if (worker.Cancelled())
            return;
        QMetaObject::invokeMethod(
            driver,
            [self, generation, read] {
                if (self && self->read_generation_ == generation)
                    self->OnGetLocalAccount(read.uid, read.pwd, read.window);
            },
            Qt::QueuedConnection);
    });
}

void TeamViewer::OnGetLocalAccount(QString uid, QString pwd, HWND hwnd)
{
    // The members hold the texts after RemoveSpace, while the signal passes them on as read. This
    // also runs when the rounds ran out, so the texts may be empty and the window 0.
    local_uid_ = RemoveSpace(uid);
    local_pwd_ = RemoveSpace(pwd);
    tool_window_ = hwnd;
    emit SigGetLocalAccount(uid, pwd);
}

void TeamViewer::StopReader()
{
    // Destroying the worker cannot recall a result already queued on this thread; the changed
    // number makes that result drop itself.
    ++read_generation_;
    reader_.reset();
}

}  // namespace velqo
