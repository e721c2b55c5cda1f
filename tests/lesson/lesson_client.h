#pragma once

// One real client process of a lesson test: a program folder of its own (the
// build's libraries, a copy of the client, the skins and pages, a
// configuration for the test's devserver and role), private per-user
// folders, and the lesson driver preloaded, which takes commands on standard
// input and answers on standard error.

#include <QMap>
#include <QProcess>
#include <QString>
#include <QTextDecoder>

#include <memory>
#include <string>
#include <vector>

namespace velqo::test {

class DevServerProcess;

class LessonClient {
public:
    // root: a folder of the test's own; name: the client's folder below it.
    LessonClient(const QString& root, const QString& name, int role);
    ~LessonClient();
    LessonClient(const LessonClient&) = delete;
    LessonClient& operator=(const LessonClient&) = delete;

    // Makes the program folder for the server and starts the client with
    // the broker's address; false with the reason in Output().
    bool Start(const DevServerProcess& server, const QString& broker_address,
               const QStringList& arguments = {});

    // Before Start: the program runs under prefix ("ip netns exec <name>"),
    // in a network of the test's lab.
    void RunIn(std::vector<std::string> prefix) { prefix_ = std::move(prefix); }
    // A variable of the client's environment from the next start on.
    void SetEnvironment(const QString& name, const QString& value) { environment_[name] = value; }
    // Before Start: the program folder lacks this library of the build's.
    void LeaveOut(const QString& library) { left_out_ << library; }

    // Sends a command and waits for its answer; true when it was "ok".
    bool Command(const QString& command, int timeout_ms = 60000);
    // The detail of the last answer.
    QString LastDetail() const { return last_detail_; }
    // The command's first half: sent, not waited for. The offset of the
    // output from which its answer is looked for.
    int Ask(const QString& command);
    // The second half: waits for the answer to the command begun at from.
    bool Answer(const QString& command, int from, int timeout_ms = 60000);
    // Sleeps until the client writes more than it had written at bytes
    // (its log's size), without looking in between; false on timeout.
    bool AwaitWriteBeyond(qint64 bytes, int timeout_ms) const;
    qint64 WrittenBytes() const;
    // Waits until the output holds the text (after the given offset).
    bool WaitForOutput(const QString& text, int timeout_ms = 60000, int from = 0) const;
    // Waits until an element of the page a widget of the class shows holds
    // the text ("page-text"), asking every tenth of a second.
    bool WaitForPageText(const QString& widget, const QString& selector, const QString& text,
                         int timeout_ms = 20000);

    // Waits for the process to end by itself: its exit code, or -1 when it
    // still runs (or crashed).
    int WaitForExit(int timeout_ms = 30000);
    // Ends the process (asks, then kills after a grace time); its exit code.
    int Stop(int grace_ms = 10000);
    bool Running() const;
    // The client's process id; 0 when it does not run.
    qint64 Pid() const;
    // The monotonic clock's nanoseconds right before the last start.
    long long StartedNs() const { return started_ns_; }
    // What it wrote to standard error so far. Read on from where the last
    // call stopped: benchmarks look at it between every stroke, and reading
    // the whole growing file each time would load the machine they measure.
    QString Output() const;
    // What it wrote to standard output (the call engine's event lines).
    QString ConsoleOutput() const;
    // The file that output goes to.
    QString ConsoleFile() const { return log_ + QStringLiteral(".out"); }
    // The call engine's log, in the client's application data.
    QString CallLogFile() const
    {
        return root_ + QLatin1Char('/') + name_ + QStringLiteral("-appdata/mirolan/logs/agorasdk.log");
    }
    QString Folder() const { return folder_; }
    QString Name() const { return name_; }

private:
    bool MakeProgramFolder(const DevServerProcess& server);

    QString root_;
    QString name_;
    int role_;
    QString folder_;
    QString log_;
    // An inotify descriptor watching the log for writes, once asked for.
    mutable int write_watch_ = -1;
    std::unique_ptr<QProcess> process_;
    long long started_ns_ = 0;
    QString last_detail_;
    QMap<QString, QString> environment_;
    std::vector<std::string> prefix_;
    QStringList left_out_;
    // Output read so far, and up to which byte of the file.
    mutable QString output_;
    mutable qint64 output_read_ = 0;
    mutable std::unique_ptr<QTextDecoder> output_decoder_;
};

}  // namespace velqo::test
