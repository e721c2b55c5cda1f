// The client's start-up as processes: each test makes program folders of its
// own (the build's libraries, the client or the probe client as "mirolan",
// stand-ins for the updater and the crash sender, a configuration file) and
// runs them with private per-user folders. Modal boxes are answered by a
// preloaded library that writes their text to standard error.
#include "mirolan/app/mirolan_application_ex.h"

#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace velqo::test {
namespace {

// Upper limit for one wait. Waits end as soon as their condition holds, so the long limit costs
// time only when a test fails.
constexpr int kWaitMs = 30000;
// Written once the login step is over. Its absence is how the tests see that start-up ended
// earlier.
constexpr char kLoginLine[] = "start-up: the login dialog ended";
// The course and the user are those of the link in the launch link test; change them together.
constexpr char kLinkLine[] = "start-up: launch link for course c-9 as 13800000001";

// Records its arguments and working folder beside itself, as "<name>.args".
constexpr char kRecorderScript[] =
    "#!/bin/sh\n"
    "printf '%s\\n' \"$@\" > \"$0.args.tmp\"\n"
    "pwd >> \"$0.args.tmp\"\n"
    "mv \"$0.args.tmp\" \"$0.args\"\n";

// A file that is missing or cannot be opened reads as empty, so a log can be polled before the
// process has created it.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces a file that already exists. A short write counts as failure.
bool WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The smallest configuration that names a role: 3 gives "application : { user : { role = 3; }; };"
// and a line end.
QByteArray RoleConfig(int role)
{
    return "application : { user : { role = " + QByteArray::number(role) + "; }; };\n";
}

// kClient is the real client, which runs through and ends; kProbe stays running in place of the
// login and takes commands on standard input.
enum class Program { kClient, kProbe };

// Gives each test a root folder of its own, with the program folders, the per-user folders and the
// logs inside it. A test builds a folder with MakeProgramFolder, runs it with Start or
// StartRunning, and judges the client by its output, exit code and files. TearDown ends whatever
// is still running.
class ClientProcessTest : public ::testing::Test {
protected:
    struct Client {
        QString folder;
        QString log;
        std::unique_ptr<QProcess> process;

        // Reads the whole file again at each call, so it also shows what a restarted process has
        // added after the first one ended.
        QString Output() const { return QString::fromUtf8(ReadFile(log)); }
        bool WaitFor(const QString& text) const
        {
            return WaitUntil([&] { return Output().contains(text); }, kWaitMs);
        }
        // Waits for the end and returns the exit code. The expectations do not stop the test, so
        // the code means something only when they hold; on a timeout the output so far goes into
        // the failure message.
        int Finish() const
        {
            EXPECT_TRUE(process->waitForFinished(kWaitMs)) << Output().toStdString();
            EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
            return process->exitCode();
        }
    };

    void SetUp() override
    {
        // Short: the socket path below it must fit a socket address.
        static int count = 0;
        // The counter gives p1, p2 and so on, a fresh folder for each test run by this process.
        root_ = TestEnvironment::MakeFolder("p" + QString::number(++count));
        runtime_ = root_ + "/runtime";
        work_ = root_ + "/work";
        ASSERT_TRUE(QDir().mkpath(runtime_));
        ASSERT_TRUE(QDir().mkpath(work_));
        // A runtime folder has to be open to its owner alone (mode 0700); Qt checks this when it
        // looks the folder up.
        ASSERT_TRUE(QFile::setPermissions(runtime_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void TearDown() override
    {
        for (const auto& client : clients_) {
            if (client->process->state() != QProcess::NotRunning) {
                // A test that failed halfway, or left its probe client running, ends here; the
                // wait collects the killed process before its QProcess is destroyed.
                client->process->kill();
                client->process->waitForFinished(5000);
            }
        }
        // Processes started by a restart are no children of a QProcess here, so they are known
        // only by their number. If such a process has already ended, the link under /proc has no
        // target and nothing is killed.
        for (const auto& [pid, folder] : detached_) {
            // Only a process still running the program of our folder.
            if (QFileInfo("/proc/" + QString::number(pid) + "/exe").symLinkTarget() == folder + "/mirolan")
                ::kill(pid, SIGKILL);
        }
    }

    // config nullptr: no configuration file.
    QString MakeProgramFolder(const QString& name, Program program, const QByteArray* config)
    {
        const QString folder = root_ + "/" + name;
        EXPECT_TRUE(QDir().mkpath(folder));
        const QDir built(QStringLiteral(MIROLAN_PROGRAM_DIR));
        // Symbolic links are enough for the libraries and save copying them for every folder.
        for (const QString& library : built.entryList({"*.so"}, QDir::Files))
            EXPECT_TRUE(QFile::link(built.filePath(library), folder + "/" + library));
        // A copy: the client finds its program folder through its own file.
        const QString source =
            program == Program::kClient ? built.filePath("mirolan") : QStringLiteral(MIROLAN_CLIENT_PROBE);
        EXPECT_TRUE(QFile::copy(source, folder + "/mirolan"));
        // Both helper programs are the recorder script, so a test can see whether they were
        // started, with which arguments and in which folder.
        for (const char* stand_in : {"update", "faultmailer"}) {
            const QString path = folder + "/" + stand_in;
            EXPECT_TRUE(WriteFile(path, kRecorderScript));
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        if (config) {
            EXPECT_TRUE(WriteFile(folder + "/mirolan.cfg", *config));
        }
        return folder;
    }
    QString MakeProgramFolder(const QString& name, Program program, int role)
    {
        // The local value outlives the call that takes its address, which is all the other
        // overload needs.
        const QByteArray config = RoleConfig(role);
        return MakeProgramFolder(name, program, &config);
    }

    // Returns once the process has started, not once the client is ready; use StartRunning for
    // that. The reference stays valid for the whole test, because clients_ holds pointers and
    // growing it does not move the Client objects.
    Client& Start(const QString& folder, const QStringList& arguments = {},
                  const std::vector<std::pair<QString, QString>>& extra_environment = {})
    {
        auto client = std::make_unique<Client>();
        client->folder = folder;
        // Numbered by the clients started so far: 0.stderr, 1.stderr. The client joins the list
        // only at the end of this method, so the next one gets another name.
        client->log = root_ + "/" + QString::number(clients_.size()) + ".stderr";
        client->process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The per-user folders point below root_, so a test neither sees nor touches the real
        // user's data, and its checks know where logs and crash reports appear.
        environment.insert("APPDATA", root_ + "/appdata");
        environment.insert("XDG_DATA_HOME", root_ + "/data");
        environment.insert("XDG_CONFIG_HOME", root_ + "/config");
        // All clients of one test share this folder. The socket lies in it, so this is how a
        // second client finds the first.
        environment.insert("XDG_RUNTIME_DIR", runtime_);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("LD_PRELOAD", QStringLiteral(MIROLAN_MODAL_REPORT));
        // Applied last, so a test can override the settings above as well as add to them.
        for (const auto& [name, value] : extra_environment)
            environment.insert(name, value);
        client->process->setProcessEnvironment(environment);
        client->process->setWorkingDirectory(work_);
        client->process->setStandardOutputFile(client->log + ".out");
        // A file rather than a pipe: it can be read again from the start, and a restarted process
        // that inherits it goes on writing after its parent has ended.
        client->process->setStandardErrorFile(client->log);
        client->process->start(folder + "/mirolan", arguments);
        EXPECT_TRUE(client->process->waitForStarted(kWaitMs));
        clients_.push_back(std::move(client));
        return *clients_.back();
    }

    // Starts the probe client and waits until it listens; its process id.
    Client& StartRunning(const QString& folder)
    {
        Client& client = Start(folder);
        // The probe prints "probe <pid> running at <path>" when its login step begins, so from
        // here on the start-up before the login is done and commands are read.
        EXPECT_TRUE(client.WaitFor("probe ")) << client.Output().toStdString();
        return client;
    }

    // Process numbers in the order the probes reported: one before a restart, two after it, the
    // newest last.
    static std::vector<qint64> ProbePids(const Client& client)
    {
        std::vector<qint64> pids;
        static const QRegularExpression kRunning("probe (\\d+) running");
        auto matches = kRunning.globalMatch(client.Output());
        while (matches.hasNext())
            pids.push_back(matches.next().captured(1).toLongLong());
        return pids;
    }

    // The line the preloaded library writes for a modal box. With an empty text only the class is
    // checked, since whatever follows the colon still matches.
    static QString Box(const char* widget_class, const char* text)
    {
        return QStringLiteral("modal velqo::") + widget_class + ": " + QString::fromUtf8(text);
    }

    // The running client's report of the word it got from a second start; without arguments the
    // word is empty, giving a pair of quotes with nothing between.
    static QString Received(const QString& word) { return "handed over \"" + word + "\""; }

    QString root_;
    QString runtime_;
    QString work_;
    std::vector<std::unique_ptr<Client>> clients_;
    // Process number and program folder of each restarted client; TearDown compares the folder
    // before it kills.
    std::vector<std::pair<qint64, QString>> detached_;
};

// Goes from a missing file to a valid role. Each case has a program folder of its own, so a file
// left by one cannot influence the next.
TEST_F(ClientProcessTest, TheConfigurationDecidesWhetherTheClientStarts)
{
    struct Case {
        const char* name;
        const char* config;  // nullptr: no file
        const char* box;     // nullptr: starts
    };
    const Case cases[] = {
        {"missing", nullptr, MirolanApplicationEx::kMissingFilesText},
        {"broken", "application : { user : { role = 3;", MirolanApplicationEx::kMissingFilesText},
        {"without_role", "application : { run : { isrun = 0; }; };", MirolanApplicationEx::kUnknownRoleText},
        {"role_minus_1", "application : { user : { role = -1; }; };", MirolanApplicationEx::kUnknownRoleText},
        {"role_7", "application : { user : { role = 7; }; };", MirolanApplicationEx::kUnknownRoleText},
        {"role_3", "application : { user : { role = 3; }; };", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray config = c.config ? QByteArray(c.config) : QByteArray();
        const QString folder = MakeProgramFolder(c.name, Program::kClient, c.config ? &config : nullptr);
        // A marker for the clean-up step: it must survive when the configuration stops the start
        // and be gone when the client gets as far as the login.
        ASSERT_TRUE(WriteFile(folder + "/left.old", "x"));
        Client& client = Start(folder);
        // The exit code is 0 both for a refused start and for a normal one, so the output has to
        // tell them apart.
        EXPECT_EQ(client.Finish(), 0);
        const QString output = client.Output();
        if (c.box) {
            EXPECT_TRUE(output.contains(Box("MessageWidget", c.box))) << output.toStdString();
            EXPECT_FALSE(output.contains(kLoginLine));
            EXPECT_TRUE(QFileInfo::exists(folder + "/left.old")) << "start-up ended before the clean-up";
            continue;
        }
        // The one modal run is the login window of the role.
        EXPECT_EQ(output.count("modal "), 1) << output.toStdString();
        // Role 3 brings up the staff login window; only its class is compared, as the text is
        // empty.
        EXPECT_TRUE(output.contains(Box("StaffLoginWidget", ""))) << output.toStdString();
        EXPECT_TRUE(output.contains(kLoginLine)) << output.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder + "/left.old"));
        // The updater runs in the working folder, not in the program folder.
        ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(folder + "/update.args"); }, kWaitMs));
        // The script writes under a temporary name and renames the file when it is complete, so a
        // file that exists can be read at once. It holds one argument per line and then the
        // working folder.
        EXPECT_EQ(ReadFile(folder + "/update.args"), "-update\n-startup\n-silent\n" + work_.toUtf8() + "\n");
        const QDir logs(root_ + "/appdata/mirolan/logs/INFO");
        const QStringList files = logs.entryList({"*log_"}, QDir::Files);
        ASSERT_FALSE(files.isEmpty()) << logs.path().toStdString();
        // The line was found on standard error above; here it must have reached the log file under
        // the private folder too.
        EXPECT_TRUE(ReadFile(logs.filePath(files.first())).contains(kLoginLine));
    }
}

// The first client is a probe, so it stays running while the real client is started against it and
// ends by itself.
TEST_F(ClientProcessTest, ASecondStartOfTheSameRoleEndsWithTheNoticeAndHandsItsLastArgumentOver)
{
    struct Case {
        int role;
        QStringList arguments;
        QString word;
        const char* box_class;  // the notice takes the role's look
    };
    // Role 0 passes two words, of which only the last may arrive; role 1 passes none, and the
    // empty word must still be handed over.
    const Case cases[] = {
        {0, {"first", "last-word"}, "last-word", "MessageWidget"},
        {1, {}, "", "StudentMessageWidget"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        const QString suffix = QString::number(c.role);
        Client& first = StartRunning(MakeProgramFolder("first" + suffix, Program::kProbe, c.role));
        // The second start comes from another program folder of the same role.
        Client& second = Start(MakeProgramFolder("second" + suffix, Program::kClient, c.role), c.arguments);
        // Finding another client is a normal end, not an error.
        EXPECT_EQ(second.Finish(), 0);
        EXPECT_TRUE(second.Output().contains(Box(c.box_class, MirolanApplicationEx::kAlreadyRunningText)))
            << second.Output().toStdString();
        EXPECT_FALSE(second.Output().contains(kLoginLine));
        // The word is looked for in the first client's output, which proves that it crossed from
        // one process to the other.
        EXPECT_TRUE(first.WaitFor(Received(c.word))) << first.Output().toStdString();
        EXPECT_EQ(first.process->state(), QProcess::Running);
        // Ends the probe in the regular way, so its exit code can be checked too.
        first.process->write("quit\n");
        EXPECT_EQ(first.Finish(), 0);
    }
}

// The guard against a second start works per role: a teacher (0) and a student (1) share the
// runtime folder without blocking each other.
TEST_F(ClientProcessTest, ClientsOfDifferentRolesRunSideBySide)
{
    Client& teacher = StartRunning(MakeProgramFolder("teacher", Program::kProbe, 0));
    Client& student = StartRunning(MakeProgramFolder("student", Program::kProbe, 1));
    EXPECT_EQ(teacher.process->state(), QProcess::Running);
    EXPECT_EQ(student.process->state(), QProcess::Running);

    // A third client with role 1 must find the student and not the teacher.
    Client& another_student = Start(MakeProgramFolder("student2", Program::kClient, 1), {"to-student"});
    EXPECT_EQ(another_student.Finish(), 0);
    EXPECT_TRUE(student.WaitFor(Received("to-student")));
    // Checked after the student has reported the word, so a word sent to the wrong client would
    // have had time to show.
    EXPECT_FALSE(teacher.Output().contains("handed over")) << teacher.Output().toStdString();
}

TEST_F(ClientProcessTest, ARestartedClientTakesOverTheName)
{
    const QString folder = MakeProgramFolder("restart", Program::kProbe, 0);
    Client& old_client = StartRunning(folder);
    // Fixes the starting point, so that the second number found later can only come from the
    // restarted process.
    ASSERT_EQ(ProbePids(old_client).size(), 1u);
    const qint64 old_pid = old_client.process->processId();

    // The probe restarts and then stays until the socket file has been replaced, for at most 10 s,
    // so the new process has to start while the old one still runs.
    old_client.process->write("restart\n");
    EXPECT_EQ(old_client.Finish(), 0);
    // The new process writes to the same standard error.
    ASSERT_TRUE(WaitUntil([&] { return ProbePids(old_client).size() == 2; }, kWaitMs))
        << old_client.Output().toStdString();
    const qint64 new_pid = ProbePids(old_client).back();
    // Noted before the next checks, so TearDown ends the new process even if one of them fails.
    detached_.emplace_back(new_pid, folder);
    EXPECT_NE(new_pid, old_pid);

    Client& second = Start(MakeProgramFolder("second", Program::kClient, 0), {"after-restart"});
    EXPECT_EQ(second.Finish(), 0);
    EXPECT_TRUE(second.Output().contains(Box("MessageWidget", MirolanApplicationEx::kAlreadyRunningText)));
    // The old process has ended by now but its log file is shared, so this line can come only from
    // the new one.
    EXPECT_TRUE(old_client.WaitFor(Received("after-restart"))) << "only the new process listens";
}

TEST_F(ClientProcessTest, ALeftoverSocketFileDoesNotStopTheNextClient)
{
    // A client that was killed leaves its socket file behind.
    const QString path = runtime_ + "/mirolan0";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Zeroed as a whole, which also ends the path: the copy below brings only the bytes of the
    // name, without a terminating zero.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // No length check is made here; the path fits because SetUp keeps the root folder's name
    // short.
    std::memcpy(address.sun_path, native.constData(), static_cast<size_t>(native.size()));
    // Binding creates the socket file, and closing the descriptor does not remove it. Nobody ever
    // listens on it, which is the state a killed client leaves.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);

    Client& first = StartRunning(MakeProgramFolder("first", Program::kProbe, 0));
    // The new client must use the very path of the leftover file; a different name would avoid the
    // conflict instead of solving it.
    EXPECT_TRUE(first.Output().contains("running at " + path)) << first.Output().toStdString();
    // A second client proves that the first one really listens there and did not merely start.
    Client& second = Start(MakeProgramFolder("second", Program::kClient, 0), {"hello"});
    EXPECT_EQ(second.Finish(), 0);
    EXPECT_TRUE(second.Output().contains(Box("MessageWidget", MirolanApplicationEx::kAlreadyRunningText)));
    EXPECT_TRUE(first.WaitFor(Received("hello")));
}

// Follows a crash through its three traces: the exit code, the dump file and the start of the
// crash sender.
TEST_F(ClientProcessTest, TheCrashHandlerIsInstalledAtStart)
{
    const QString folder = MakeProgramFolder("crash", Program::kProbe, 0);
    Client& client = StartRunning(folder);
    client.process->write("crash\n");
    // SIGSEGV is 11 on Linux, so the code is 139. Finish also expects a normal exit: the process
    // has to end by returning this code, not by being killed by the signal.
    EXPECT_EQ(client.Finish(), 128 + SIGSEGV);
    EXPECT_FALSE(QDir(root_ + "/appdata/mirolan/crash_reports").entryList({"*.dmp"}, QDir::Files).isEmpty());
    // The crash sender is a process of its own and may write its file after the client has ended,
    // hence the wait.
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(folder + "/faultmailer.args"); }, kWaitMs));
    // Only the first argument is compared; the line end after it makes sure that it is exactly
    // "-json".
    EXPECT_TRUE(ReadFile(folder + "/faultmailer.args").startsWith("-json\n"));
}

TEST_F(ClientProcessTest, ALaunchLinkOpensTheEnteringDialogWithoutLoginOrMainWindow)
{
    // The entering dialog is closed by its user: the process ends with 0.
    Client& client = Start(MakeProgramFolder("link", Program::kClient, 0),
                           {"mirolan://courseUuid=c-9&user=13800000001&userPwd=x&timestemp=1"},
                           {{"MIROLAN_MODAL_DIALOG_ANSWER", "0"}});
    EXPECT_EQ(client.Finish(), 0);
    const QString output = client.Output();
    EXPECT_TRUE(output.contains(kLinkLine)) << output.toStdString();
    EXPECT_TRUE(output.contains(Box("ClassroomEnterWidget", ""))) << output.toStdString();
    // The entering dialog takes the place of the login, so neither the login window nor the line
    // that follows the login step may appear.
    EXPECT_FALSE(output.contains("LoginWidgetEx")) << output.toStdString();
    EXPECT_FALSE(output.contains(kLoginLine)) << output.toStdString();
}

// The link has 21 characters up to the equals sign and 102400 after it, 102421 in all. That is
// below the system's 131072, so the process does start and the client itself has to turn the link
// down.
TEST_F(ClientProcessTest, AnOverlongLaunchLinkIsNotReadButStillEndsCleanly)
{
    // Linux takes at most 128 KiB in one argument; the link's bound is far below.
    const std::string link = "mirolan://courseUuid=" + std::string(100 * 1024, 'x');
    Client& client = Start(MakeProgramFolder("longlink", Program::kClient, 0), {QString::fromStdString(link)},
                           {{"MIROLAN_MODAL_DIALOG_ANSWER", "0"}});
    EXPECT_EQ(client.Finish(), 0);
    const QString output = client.Output();
    // Failure messages show the first 2000 characters only, so that output repeating the long link
    // does not flood the report.
    EXPECT_TRUE(output.contains("nothing of it is read")) << output.left(2000).toStdString();
    // The dialog still opens although the link was not read, and closing it ends the process with
    // 0 as for a valid link.
    EXPECT_TRUE(output.contains(Box("ClassroomEnterWidget", ""))) << output.left(2000).toStdString();
}

}  // namespace
}  // namespace velqo::test
