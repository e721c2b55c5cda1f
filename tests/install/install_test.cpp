// The per-user installation (scripts/install.sh) into a scratch home: the
// desktop entry and its registration for the client's scheme, a link opened
// through xdg-open (no desktop, no browser) reaching the installed client
// through the launcher, and an uninstall that leaves only the user's data.
// And the broker and devserver that the clients of one program tree share.
#include "libbedrock/password_hash.h"
#include "libbedrock/time_stamps.h"
#include "tools/devserver/seed_data.h"

#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <map>
#include <memory>
#include <set>

namespace velqo::test {
namespace {

constexpr int kStepMs = 60000;
constexpr int kStartMs = 60000;
const char kPrefix[] = "/.local/opt/mirolan";
const char kUserRoot[] = "/.config/mirolan";

// What the installation writes outside its prefix, relative to the home.
const std::set<QString> kOutsidePrefix = {
    "/.local/bin/mirolan",
    "/.local/share/applications/mirolan.desktop",
    "/.local/share/applications/mimeinfo.cache",
    "/.local/share/icons/hicolor/64x64/apps/mirolan.png",
    "/.config/mimeapps.list",
};

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

int FreeTcpPort()
{
    QTcpServer server;
    return server.listen(QHostAddress(QHostAddress::LocalHost), 0) ? server.serverPort() : 0;
}

// Every entry below folder (files, links and folders), relative to it, with
// the content of each file or the target of each link.
std::map<QString, QByteArray> Tree(const QString& folder)
{
    std::map<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QByteArray what = "folder";
        if (info.isSymLink())
            what = "link " + info.symLinkTarget().toUtf8();
        else if (info.isFile())
            what = ReadFile(path);
        tree[path.mid(folder.size())] = what;
    }
    return tree;
}

// The files and links of a tree that lie outside the given folders.
std::set<QString> FilesOutside(const std::map<QString, QByteArray>& tree, const QStringList& folders)
{
    std::set<QString> outside;
    for (const auto& [path, what] : tree) {
        bool inside = false;
        for (const QString& folder : folders)
            inside = inside || path == folder || path.startsWith(folder + "/");
        if (!inside && what != "folder")
            outside.insert(path);
    }
    return outside;
}

std::set<QString> Keys(const std::map<QString, QByteArray>& tree)
{
    std::set<QString> keys;
    for (const auto& [path, what] : tree)
        keys.insert(path);
    return keys;
}

std::string Describe(const std::set<QString>& paths)
{
    QStringList list(paths.begin(), paths.end());
    return list.join(' ').toStdString();
}

// Processes of this user that run the given program file.
std::vector<pid_t> ProcessesOf(const QString& program)
{
    std::vector<pid_t> found;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (number && QFileInfo("/proc/" + entry + "/exe").symLinkTarget() == program)
            found.push_back(pid);
    }
    return found;
}

QStringList CommandLine(pid_t pid)
{
    QStringList words;
    for (const QByteArray& word : ReadFile("/proc/" + QString::number(pid) + "/cmdline").split('\0'))
        words << QString::fromLocal8Bit(word);
    if (!words.isEmpty() && words.last().isEmpty())
        words.removeLast();
    return words;
}

// A launch link of the seeded teacher for the upcoming lesson, with the
// password hashed as the login sends it.
QString TeachersLink(const QString& extra = QString())
{
    const SeedAccount& account = SeedData::AccountOf(0);
    const std::string stamp = GetTimestamp();
    return QStringLiteral("mirolan://courseUuid=%1&subject=%2&user=%3&userPwd=%4&timestemp=%5%6")
        .arg(QLatin1String(SeedData::kUpcomingCourse), QStringLiteral("数学"), QLatin1String(account.account),
             QString::fromStdString(CryptPassword(account.account, account.password, stamp)),
             QString::fromStdString(stamp), extra);
}

class InstallTest : public ::testing::Test {
protected:
    struct Run {
        std::unique_ptr<QProcess> process;
        QString Output() const { return QString::fromUtf8(output); }
        QByteArray output;
    };

    void SetUp() override
    {
        static int count = 0;
        root_ = TestEnvironment::MakeFolder("i" + QString::number(++count));
        home_ = root_ + "/home";
        runtime_ = root_ + "/run";
        ASSERT_TRUE(QDir().mkpath(home_));
        ASSERT_TRUE(QDir().mkpath(runtime_));
        ASSERT_TRUE(QFile::setPermissions(runtime_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        prefix_ = home_ + kPrefix;
        user_root_ = home_ + kUserRoot;

        // A user of a plain X session: no desktop of its own, no browser, the
        // XDG folders at their defaults below the scratch home.
        environment_ = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"APPDATA", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DATA_DIRS",
              "XDG_CONFIG_DIRS", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
              "DBUS_SESSION_BUS_ADDRESS", "MIROLAN_RTC_BROKER", "LD_PRELOAD"})
            environment_.remove(name);
        environment_.insert("HOME", home_);
        environment_.insert("XDG_RUNTIME_DIR", runtime_);
        environment_.insert("XDG_CURRENT_DESKTOP", "X-Generic");
        environment_.insert("BROWSER", "false");
        environment_.insert("MIROLAN_BUILD_DIR", MIROLAN_BUILD_DIR);
        environment_.insert("MIROLAN_RTC_TEST_DEVICES", "1");
        environment_.insert("PATH", home_ + "/.local/bin:" + environment_.value("PATH"));
    }

    void TearDown() override
    {
        for (Run* run : {&first_, &second_}) {
            if (run->process && run->process->state() != QProcess::NotRunning) {
                run->process->kill();
                run->process->waitForFinished(5000);
            }
        }
        EndProgramsOfTheInstallation();
    }

    // Ends what runs from the installation (a client, the updater it
    // started); the launcher then stops its broker and devserver.
    void EndProgramsOfTheInstallation()
    {
        for (const char* program : {"/bin/mirolan", "/bin/update", "/bin/webviewer"})
            for (pid_t pid : ProcessesOf(prefix_ + program))
                ::kill(pid, SIGTERM);
    }

    // Runs a command to its end in the user's environment; its exit code,
    // with its output (both streams) in *output.
    int RunCommand(const QString& program, const QStringList& arguments, QString* output = nullptr)
    {
        QProcess process;
        process.setProcessEnvironment(environment_);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setWorkingDirectory(home_);
        process.start(program, arguments);
        if (!process.waitForFinished(kStepMs)) {
            process.kill();
            process.waitForFinished(5000);
            ADD_FAILURE() << program.toStdString() << " did not end";
        }
        const QString text = QString::fromUtf8(process.readAll());
        if (output)
            *output = text;
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            std::cerr << program.toStdString() << " " << arguments.join(' ').toStdString() << ":\n"
                      << text.toStdString();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    int Install() { return RunCommand(MIROLAN_SOURCE_DIR "/scripts/install.sh", {"--no-build"}); }

    // The copy in the installation: it works without the sources.
    int Uninstall(const QStringList& more = {})
    {
        return RunCommand(prefix_ + "/scripts/install.sh", QStringList{"--uninstall"} + more);
    }

    void OpenLink(Run& run, const QString& link)
    {
        run.process = std::make_unique<QProcess>();
        run.process->setProcessEnvironment(environment_);
        run.process->setProcessChannelMode(QProcess::MergedChannels);
        run.process->setWorkingDirectory(home_);
        QProcess* process = run.process.get();
        QObject::connect(process, &QProcess::readyRead, process,
                         [&run, process] { run.output += process->readAll(); });
        process->start("xdg-open", {link});
        ASSERT_TRUE(process->waitForStarted(kStepMs));
    }

    // Points the installed configuration at free ports: other tests of this
    // machine may hold the ones the build writes.
    void UsePortsOfOurOwn()
    {
        const int port = FreeTcpPort();
        ASSERT_GT(port, 0);
        const QString heartbeat = QStringLiteral("127.%1.%2.%3")
                                      .arg(QRandomGenerator::global()->bounded(1, 255))
                                      .arg(QRandomGenerator::global()->bounded(1, 255))
                                      .arg(QRandomGenerator::global()->bounded(2, 255));
        ASSERT_EQ(RunCommand(prefix_ + "/buildtools/devserver",
                             {"--write-config", prefix_ + "/bin/mirolan.cfg", "--port", QString::number(port),
                              "--heartbeat-host", heartbeat}),
                  0);
        environment_.insert("MIROLAN_RTC_BROKER", "127.0.0.1:" + QString::number(FreeTcpPort()));
    }

    QString root_;
    QString home_;
    QString runtime_;
    QString prefix_;
    QString user_root_;
    QProcessEnvironment environment_;
    Run first_;
    Run second_;
};

TEST_F(InstallTest, ALinkOpenedThroughTheDesktopStartsTheInstalledClientAndUninstallLeavesTheUsersData)
{
    ASSERT_EQ(Install(), 0);

    // The entry is clean and registered for the scheme.
    const QString entry = home_ + "/.local/share/applications/mirolan.desktop";
    QString validation;
    EXPECT_EQ(RunCommand("desktop-file-validate", {entry}, &validation), 0);
    EXPECT_EQ(validation, QString());
    const QString entry_text = QString::fromUtf8(ReadFile(entry));
    EXPECT_TRUE(entry_text.contains("\nName=Mirolan\n")) << entry_text.toStdString();
    EXPECT_TRUE(entry_text.contains("\nExec=" + home_ + "/.local/bin/mirolan %u\n"))
        << entry_text.toStdString();
    QString handler;
    EXPECT_EQ(RunCommand("xdg-mime", {"query", "default", "x-scheme-handler/mirolan"}, &handler), 0);
    EXPECT_EQ(handler.trimmed(), "mirolan.desktop");

    // The program folder is the user's, with the build's configuration; the
    // launcher on PATH leads into the installation.
    const QString bin = prefix_ + "/bin";
    EXPECT_TRUE(QFileInfo(bin).isWritable());
    EXPECT_EQ(ReadFile(bin + "/mirolan.cfg"), ReadFile(MIROLAN_BUILD_DIR "/bin/mirolan.cfg"));
    EXPECT_EQ(ReadFile(bin + "/update.cfg"), ReadFile(MIROLAN_BUILD_DIR "/bin/update.cfg"));
    EXPECT_EQ(QFileInfo(home_ + "/.local/bin/mirolan").canonicalFilePath(), prefix_ + "/scripts/launcher.sh");
    EXPECT_EQ(Describe(FilesOutside(Tree(home_), {kPrefix})), Describe(kOutsidePrefix));

    // A link from a web page: xdg-open finds the handler, the launcher starts
    // broker and devserver, then the client with the link first.
    UsePortsOfOurOwn();
    const QString link = TeachersLink();
    OpenLink(first_, link);
    // A process seen mid-exec already has the program but not yet its
    // arguments: it counts once its command line reads.
    std::vector<pid_t> clients;
    ASSERT_TRUE(WaitUntil(
        [&] {
            clients = ProcessesOf(bin + "/mirolan");
            return !clients.empty() && !CommandLine(clients.front()).isEmpty();
        },
        kStartMs))
        << first_.Output().toStdString();
    ASSERT_EQ(clients.size(), 1u);
    const pid_t client = clients.front();
    EXPECT_EQ(CommandLine(client), QStringList({bin + "/mirolan", link}));
    // The launch path, its login and the teacher entering the lesson.
    const QString devserver_log = user_root_ + "/devserver/devserver.log";
    EXPECT_TRUE(WaitUntil(
        [&] {
            return first_.Output().contains("start-up: launch link for course " +
                                            QLatin1String(SeedData::kUpcomingCourse) + " as " +
                                            QLatin1String(SeedData::AccountOf(0).account));
        },
        kStartMs))
        << first_.Output().toStdString();
    EXPECT_TRUE(WaitUntil(
        [&] {
            const QByteArray log = ReadFile(devserver_log);
            return log.contains(" req_login -> 200 (") && log.contains(" req_enter_course_room -> 200 (");
        },
        kStartMs))
        << ReadFile(devserver_log).toStdString() << first_.Output().toStdString();

    // A second link while it runs: handed to the running client, whose guard
    // takes it; the second process shows its notice (ended here) and goes.
    const QString second_link = TeachersLink("&grade=3");
    OpenLink(second_, second_link);
    EXPECT_TRUE(WaitUntil(
        [&] {
            return first_.Output().contains("another start of this role handed over a launch link of " +
                                            QString::number(second_link.size()) + " characters");
        },
        kStartMs))
        << first_.Output().toStdString() << second_.Output().toStdString();
    for (pid_t pid : ProcessesOf(bin + "/mirolan"))
        if (pid != client)
            ::kill(pid, SIGTERM);
    ASSERT_TRUE(second_.process->waitForFinished(kStepMs)) << second_.Output().toStdString();
    EXPECT_EQ(ProcessesOf(bin + "/mirolan"), std::vector<pid_t>{client});

    // The client's end ends the launcher, which takes its services with it.
    EndProgramsOfTheInstallation();
    ASSERT_TRUE(first_.process->waitForFinished(kStepMs)) << first_.Output().toStdString();
    EXPECT_TRUE(ProcessesOf(prefix_ + "/buildtools/devserver").empty());

    // The client wrote nothing but its per-user root.
    EXPECT_EQ(Describe(FilesOutside(Tree(home_), {kPrefix, kUserRoot})), Describe(kOutsidePrefix));

    // Uninstalled, the user's data stays.
    ASSERT_EQ(Uninstall(), 0);
    std::set<QString> left;
    for (const auto& [path, what] : Tree(home_))
        if (!path.startsWith(QLatin1String(kUserRoot) + "/"))
            left.insert(path);
    EXPECT_EQ(Describe(left), Describe({"/.config", kUserRoot}));
    EXPECT_TRUE(QFileInfo::exists(user_root_ + "/devserver/devserver.log"));
}

// Every entry of before, as it was, and nothing else.
void ExpectTreeAsBefore(const std::map<QString, QByteArray>& after,
                        const std::map<QString, QByteArray>& before)
{
    EXPECT_EQ(Describe(Keys(after)), Describe(Keys(before)));
    for (const auto& [path, what] : before)
        EXPECT_EQ(after.count(path) ? after.at(path).toStdString() : std::string(), what.toStdString())
            << path.toStdString();
}

TEST_F(InstallTest, InstallingTwiceAndUninstallingLeavesWhatTheUserHadAsItWas)
{
    // The user's own association, a program of the user's own, a folder of
    // applications with an entry of its own, and the client's data of an
    // earlier installation.
    ASSERT_TRUE(WriteFile(
        home_ + "/.config/mimeapps.list",
        "[Default Applications]\nx-scheme-handler/mirolan=other.desktop\ntext/html=browser.desktop\n"
        "\n[Added Associations]\ntext/plain=editor.desktop;\n"));
    ASSERT_TRUE(WriteFile(home_ + "/.local/bin/tool", "#!/bin/sh\n"));
    ASSERT_TRUE(
        WriteFile(home_ + "/.local/share/applications/editor.desktop",
                  "[Desktop Entry]\nType=Application\nName=Editor\nExec=true %f\nMimeType=text/plain;\n"));
    ASSERT_EQ(RunCommand("update-desktop-database", {home_ + "/.local/share/applications"}), 0);
    ASSERT_TRUE(WriteFile(user_root_ + "/config.data", "accounts"));
    const std::map<QString, QByteArray> before = Tree(home_);

    ASSERT_EQ(Install(), 0);
    QString handler;
    EXPECT_EQ(RunCommand("xdg-mime", {"query", "default", "x-scheme-handler/mirolan"}, &handler), 0);
    EXPECT_EQ(handler.trimmed(), "mirolan.desktop");
    ASSERT_EQ(Install(), 0);
    EXPECT_TRUE(QFileInfo::exists(prefix_ + "/bin/mirolan"));

    // The scheme's earlier handler is back, everything else as it was.
    ASSERT_EQ(Uninstall(), 0);
    {
        SCOPED_TRACE("uninstalled");
        ExpectTreeAsBefore(Tree(home_), before);
    }

    // Asked, the uninstall takes the client's data too, and only that.
    ASSERT_EQ(Install(), 0);
    ASSERT_EQ(Uninstall({"--remove-user-data"}), 0);
    std::map<QString, QByteArray> without_data = before;
    without_data.erase(kUserRoot);
    without_data.erase(QLatin1String(kUserRoot) + "/config.data");
    SCOPED_TRACE("uninstalled with the user's data");
    ExpectTreeAsBefore(Tree(home_), without_data);
}

TEST_F(InstallTest, FilesOfTheSameNamesThatAreNotItsOwnStopTheInstallBeforeItWritesAnything)
{
    const struct {
        const char* path;
        QByteArray content;
    } kForeign[] = {
        {"/.local/bin/mirolan", "#!/bin/sh\necho a program of the user's own\n"},
        {"/.local/share/applications/mirolan.desktop",
         "[Desktop Entry]\nType=Application\nName=Other\nExec=other %u\nMimeType=x-scheme-handler/mirolan;\n"},
        {"/.local/share/icons/hicolor/64x64/apps/mirolan.png", "a picture of the user's own"},
    };
    for (const auto& foreign : kForeign) {
        SCOPED_TRACE(foreign.path);
        QDir(home_).removeRecursively();
        ASSERT_TRUE(WriteFile(home_ + foreign.path, foreign.content));
        const std::map<QString, QByteArray> before = Tree(home_);
        EXPECT_NE(Install(), 0);
        ExpectTreeAsBefore(Tree(home_), before);
    }
}

TEST_F(InstallTest, TheInstalledProgramsStartWithEveryBindingResolved)
{
    ASSERT_EQ(Install(), 0);
    // Bound at load, a missing symbol ends the program before its main.
    environment_.insert("LD_BIND_NOW", "1");
    environment_.insert("QT_QPA_PLATFORM", "offscreen");
    for (const char* program :
         {"/bin/mirolan", "/bin/update", "/bin/faultmailer", "/bin/webviewer", "/buildtools/devserver"}) {
        SCOPED_TRACE(program);
        QProcess process;
        process.setProcessEnvironment(environment_);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setWorkingDirectory(home_);
        process.start(prefix_ + program, {"--help"});
        ASSERT_TRUE(process.waitForStarted(kStepMs));
        // Still running after a while, or ended by itself: it got past its
        // loading either way.
        process.waitForFinished(3000);
        const QString output = QString::fromUtf8(process.readAll());
        EXPECT_FALSE(output.contains("symbol lookup error")) << output.toStdString();
        EXPECT_FALSE(output.contains("error while loading shared libraries")) << output.toStdString();
        EXPECT_FALSE(process.state() == QProcess::NotRunning && process.exitCode() == 127)
            << output.toStdString();
        process.kill();
        process.waitForFinished(5000);
        EndProgramsOfTheInstallation();
    }
}

// True when something takes connections on loopback's port.
bool Answers(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    return socket.waitForConnected(1000);
}

// Two clients of one program tree, each started from a program folder of its
// own as ./run.sh and scripts/second_client.sh start them: the first start
// brings up the broker and devserver, the second uses them. They stay while
// either client runs, whichever ends first (killed, it leaves nothing that
// would keep them), and go after the last. The clients are stand-ins (a
// copy of sleep named "mirolan"): what is tried is how the scripts share the
// services, which a client's own single instance per role does not touch.
TEST_F(InstallTest, TheServicesOfATreeStayWhileAnyOfItsClientsRunsAndGoAfterTheLast)
{
    const QString tree = root_ + "/tree";
    const QString server = tree + "/buildtools/devserver";
    ASSERT_TRUE(QDir().mkpath(tree + "/buildtools"));
    ASSERT_TRUE(QFile::link(MIROLAN_BUILD_DIR "/buildtools/devserver", server));
    const int backend = FreeTcpPort();
    const int broker = FreeTcpPort();
    ASSERT_GT(backend, 0);
    ASSERT_GT(broker, 0);
    const QString heartbeat = QStringLiteral("127.%1.%2.%3")
                                  .arg(QRandomGenerator::global()->bounded(1, 255))
                                  .arg(QRandomGenerator::global()->bounded(1, 255))
                                  .arg(QRandomGenerator::global()->bounded(2, 255));
    const QString teacher = tree + "/bin/mirolan";
    const QString student = tree + "/second-client/role-1/mirolan";
    for (const QString& client : {teacher, student}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(client).path()));
        ASSERT_TRUE(QFile::copy("/bin/sleep", client));
        ASSERT_EQ(RunCommand(server, {"--write-config", QFileInfo(client).path() + "/mirolan.cfg", "--port",
                                      QString::number(backend), "--heartbeat-host", heartbeat}),
                  0);
    }
    environment_.insert("MIROLAN_RTC_BROKER", "127.0.0.1:" + QString::number(broker));
    environment_.insert("QT_QPA_PLATFORM", "offscreen");
    auto start = [&](Run& run, const QString& client) {
        run.process = std::make_unique<QProcess>();
        run.process->setProcessEnvironment(environment_);
        run.process->setProcessChannelMode(QProcess::MergedChannels);
        QProcess* process = run.process.get();
        QObject::connect(process, &QProcess::readyRead, process,
                         [&run, process] { run.output += process->readAll(); });
        process->start("bash", {"-c",
                                "source \"$0/scripts/client_common.sh\" && "
                                "mirolan_run_client \"$1\" \"$2\" \"$3\" 600",
                                MIROLAN_SOURCE_DIR, server, client, root_ + "/devserver-data"});
        return process->waitForStarted(kStepMs);
    };
    auto end_client = [](const QString& client, int signal) {
        const std::vector<pid_t> pids = ProcessesOf(client);
        for (pid_t pid : pids)
            ::kill(pid, signal);
        return !pids.empty() && WaitUntil([&] { return ProcessesOf(client).empty(); }, 10000);
    };

    ASSERT_TRUE(start(first_, teacher));
    ASSERT_TRUE(WaitUntil([&] { return Answers(backend) && Answers(broker); }, kStartMs))
        << first_.output.data();
    ASSERT_TRUE(start(second_, student));
    ASSERT_TRUE(WaitUntil([&] { return ProcessesOf(student).size() == 1; }, kStartMs))
        << second_.output.data();
    EXPECT_TRUE(second_.Output().contains("already answers")) << second_.output.data();

    // The teacher's client closes: the student's services stay.
    ASSERT_TRUE(end_client(teacher, SIGTERM));
    Settle(3000);
    EXPECT_EQ(first_.process->state(), QProcess::Running) << first_.output.data();
    EXPECT_TRUE(Answers(backend));
    EXPECT_TRUE(Answers(broker));

    // The student's is killed: the last client is gone, and so are they.
    ASSERT_TRUE(end_client(student, SIGKILL));
    auto ended = [](Run& run) { return run.process->state() == QProcess::NotRunning; };
    EXPECT_TRUE(WaitUntil([&] { return ended(first_); }, 15000)) << first_.output.data();
    EXPECT_TRUE(WaitUntil([&] { return ended(second_); }, 5000)) << second_.output.data();
    EXPECT_FALSE(Answers(backend));
    EXPECT_FALSE(Answers(broker));
}

}  // namespace
}  // namespace velqo::test
