#pragma once

#include "mirolan/support/i_remote_tool.h"
#include "platform/remotetool/tool_window.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

namespace velqo {

class InterruptibleWorker;

// How long the driver's reader looks for the program's account: rounds of
// round_ms.
struct RemoteToolTiming {
    int rounds = 15;
    int round_ms = 1000;
};

// Drives the outside remote-control program in the program folder's tool/:
// starts and stops it, and reads the id and password it shows (its account
// file) on a worker thread once it has started.
class TeamViewer : public QObject, public IRemoteTool {
    Q_OBJECT
public:
    using Timing = RemoteToolTiming;

    // The program folder of the running program.
    TeamViewer();
    explicit TeamViewer(const QString& program_folder, Timing timing = Timing());
    ~TeamViewer() override;

    bool Connect(const std::wstring& uid, const std::wstring& pwd) override;
    bool Start() override;
    void SetRemotePwd(const std::wstring& pwd) override;
    std::wstring GetRemotePwd() override;
    void SetRemoteUid(const std::wstring& uid) override;
    std::wstring GetRemoteUid() override;
    void SetLocalUid(const std::wstring& uid) override;
    std::wstring GetLocalUid() override;
    void SetLocalPwd(const std::wstring& pwd) override;
    std::wstring GetLocalPwd() override;

    // Ends the copy this driver started, then every other copy of the
    // program of the current user; returns once they are gone.
    void Stop();
    void ShowToolWindow(bool show);
    void StartProcess(const QStringList& arguments);
    // The local id becomes this computer's id as the program keeps it, or
    // empty when it keeps none.
    void ReadClientId();
    bool GetToolPath(QString& path) const;
    void InitProcess();

    // The reader's loop: rounds of sleep and look until the id and the
    // password have 4 characters or more and the program was found; the last
    // values read (possibly empty) come back either way.
    struct AccountRead {
        QString uid;
        QString pwd;
        HWND window = 0;
    };
    static AccountRead WaitLocalAccount(const QString& tool_path, const QString& account_path, Timing timing,
                                        InterruptibleWorker& worker);
    // One look: the running copy named in the account file, or 0. Non-empty
    // texts of a found copy replace uid and pwd.
    static HWND FindAccount(const QString& tool_path, const QString& account_path, QString& uid,
                            QString& pwd);

    HWND GetToolWindow() const { return tool_window_; }
    QProcess* GetProcess() const { return process_.get(); }
    bool ReaderRunning() const;

signals:
    void SigGetLocalAccount(QString uid, QString pwd);

public slots:
    void OnTvStarted();
    void OnGetLocalAccount(QString uid, QString pwd, HWND hwnd);

private:
    void StopReader();

    std::wstring local_uid_;
    std::wstring local_pwd_;
    std::wstring remote_uid_;
    std::wstring remote_pwd_;
    std::unique_ptr<QProcess> process_;
    HWND tool_window_ = 0;

    QString program_folder_;
    Timing timing_;
    std::unique_ptr<InterruptibleWorker> reader_;
    // Bumped whenever a read is called off, so a result already on its way
    // from that read is dropped.
    quint64 read_generation_ = 0;
};

}  // namespace velqo
