// Opening downloaded files through the desktop: which files would run and
// are only shown in their folder, and showing a file through a file
// manager on a private session bus, or the folder when none answers.
#include "platform/desktopshell/desktop_shell.h"

#include "tests/support/wait_until.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velqo {
namespace {

using test::WaitUntil;

// A file manager on the bus that notes what it was asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // Collects the URIs of all calls in arrival order, so a test can tell a second request from
    // the first by the size and the last entry.
    QStringList shown;

public slots:
    // Qt D-Bus finds the slot by its name and argument types, so both have to stay as the
    // FileManager1 interface defines them: a list of URIs, then a startup id, which is ignored
    // here.
    void ShowItems(const QStringList& uris, const QString&) { shown += uris; }
};

// A session bus of the test's own, so the desktop's bus is never used.
class PrivateBus {
public:
    // Brings up a dbus-daemon that listens in the temporary folder and learns its address from its
    // output. The daemon is told not to fork, so it stays the direct child that the destructor can
    // kill.
    PrivateBus()
    {
        const QString config = folder_.filePath("bus.conf");
        QFile file(config);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The folder's path replaces %1, so the daemon makes its socket inside the temporary
        // folder and the socket goes away with it.
        file.write(
            QStringLiteral(
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                "<allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                "</policy></busconfig>")
                .arg(folder_.path())
                .toUtf8());
        // Closing flushes the configuration to disk before the daemon starts and reads it.
        file.close();
        daemon_.start("dbus-daemon", {"--config-file=" + config, "--nofork", "--print-address=1"});
        EXPECT_TRUE(daemon_.waitForStarted(5000));
        // A line can be read only once its line break has arrived, so the address is never taken
        // half written. The line break itself is trimmed off below.
        EXPECT_TRUE(WaitUntil([this] { return daemon_.canReadLine(); }, 5000));
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    // Qt keeps connections by name for the whole process, so both names are released here before
    // the daemon dies. A QDBusConnection held by a test should be declared after the bus, so that
    // it is destroyed first.
    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus("shell-client");
        QDBusConnection::disconnectFromBus("shell-manager");
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    // The destructor releases only "shell-client" and "shell-manager"; a connection made under
    // another name has to be added there.
    QDBusConnection Connect(const QString& name) { return QDBusConnection::connectToBus(address_, name); }

private:
    // Declared before the daemon and so destroyed after it: the folder with the socket and
    // configuration outlives the process that uses them.
    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
};

class DesktopShellTest : public ::testing::Test {
protected:
    // Launched URLs are noted instead of opened, and the launcher reports success, so the tests
    // start no real application.
    void SetUp() override
    {
        DesktopShell::SetUrlLauncher([this](const QUrl& url) {
            launched_.append(url);
            return true;
        });
    }
    void TearDown() override
    {
        // What is set on DesktopShell is static and outlasts a test. The launcher has captured
        // this fixture and must be gone before the fixture is.
        DesktopShell::SetUrlLauncher(nullptr);
        DesktopShell::ResetBus();
    }

    // Writes a file into the test's folder and returns its full path. The owner's execute bit is
    // added to the permissions the file already has; a name used twice overwrites the first file.
    QString Make(const QString& name, const QByteArray& content, bool executable = false)
    {
        const QString path = folder_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    }

    QTemporaryDir folder_;
    QList<QUrl> launched_;
};

TEST_F(DesktopShellTest, FilesThatWouldRunAreTold)
{
    const QByteArray pdf = "%PDF-1.4\n";
    const QByteArray script = "#!/bin/sh\necho hi\n";
    // The literal is split because the E of ELF is a hex digit and would be read as part of the
    // \x7f escape. The length is given because the bytes hold zeros, at the first of which a plain
    // string would end.
    const QByteArray elf(
        "\x7f"
        "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0",
        16);
    // Name, content and execute bit are varied separately: run.sh counts without the bit, noname
    // by its script line alone, plain by the bit alone, and setup.EXE despite its capitals. The
    // folder is not runnable although directories carry execute bits too.
    const struct {
        QString path;
        bool runnable;
    } cases[] = {
        {Make("lesson.pdf", pdf), false},
        {Make("photo.png", "\x89PNG\r\n\x1a\n"), false},
        {Make("notes.docx", "PK\x03\x04"), false},
        {Make("readme.txt", "hello"), false},
        // Removable disks mark every file executable: documents stay documents.
        {Make("usb.pdf", pdf, true), false},
        {Make("run.sh", script), true},
        {Make("launch.desktop", "[Desktop Entry]\nExec=sh\n"), true},
        {Make("setup.EXE", "MZ"), true},
        {Make("tool.py", "print(1)"), true},
        {Make("app.AppImage", elf), true},
        {Make("noname", script), true},
        {Make("program", elf, true), true},
        {Make("plain", "just text", true), true},
        {folder_.path(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(DesktopShell::IsRunnable(c.path), c.runnable);
    }
}

TEST_F(DesktopShellTest, DocumentsOpenAndProgramsShowTheirFolder)
{
    // No connection of this name exists, so the object is a disconnected one and no file manager
    // can be reached.
    DesktopShell::SetBus(QDBusConnection(QStringLiteral("no bus")));
    const QString document = Make("课件 1.pdf", "%PDF-1.4\n");
    const QString program = Make("run.sh", "#!/bin/sh\n");
    EXPECT_TRUE(DesktopShell::OpenDocument(document));
    EXPECT_TRUE(DesktopShell::OpenDocument(program));
    EXPECT_TRUE(DesktopShell::ShowInFolder(document));
    EXPECT_FALSE(DesktopShell::OpenDocument(QString()));
    EXPECT_FALSE(DesktopShell::ShowInFolder(QString()));
    const QUrl folder = QUrl::fromLocalFile(folder_.path());
    // The first folder entry comes from opening the program, the second from ShowInFolder; the two
    // empty paths launched nothing.
    EXPECT_EQ(launched_, QList<QUrl>({QUrl::fromLocalFile(document), folder, folder}));
}

TEST_F(DesktopShellTest, TheFileManagerOnTheBusShowsTheFileSelected)
{
    PrivateBus bus;
    QDBusConnection manager_bus = bus.Connect("shell-manager");
    ASSERT_TRUE(manager_bus.isConnected());
    DesktopShell::SetBus(bus.Connect("shell-client"));
    const QString document = Make("lesson.pdf", "%PDF-1.4\n");

    // No file manager yet: the folder opens.
    EXPECT_TRUE(DesktopShell::ShowInFolder(document));
    EXPECT_EQ(launched_, QList<QUrl>({QUrl::fromLocalFile(folder_.path())}));

    FakeFileManager manager;
    // The object is registered before the service name is claimed, so whoever sees the name on the
    // bus also finds the object behind it.
    ASSERT_TRUE(manager_bus.registerObject(DesktopShell::kFileManagerPath, &manager,
                                           QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(manager_bus.registerService(DesktopShell::kFileManagerService));
    EXPECT_TRUE(DesktopShell::ShowInFolder(document));
    // The slot runs on this thread when events are handled, so the request is waited for and not
    // expected at once.
    ASSERT_TRUE(WaitUntil([&] { return !manager.shown.isEmpty(); }, 5000));
    EXPECT_EQ(manager.shown, QStringList({QUrl::fromLocalFile(document).toString()}));
    // A program is shown the same way, never opened.
    const QString program = Make("run.sh", "#!/bin/sh\n");
    EXPECT_TRUE(DesktopShell::OpenDocument(program));
    ASSERT_TRUE(WaitUntil([&] { return manager.shown.size() == 2; }, 5000));
    EXPECT_EQ(manager.shown.last(), QUrl::fromLocalFile(program).toString());
    // Still only the folder from the first step: with a file manager answering, nothing went to
    // the launcher.
    EXPECT_EQ(launched_.size(), 1);

    // A file manager that fails the call: the folder opens after all.
    manager_bus.unregisterObject(DesktopShell::kFileManagerPath);
    // The service name is still owned but its object is gone, so the call is answered with an
    // error. ShowInFolder has already returned true by then, and the folder may open later, hence
    // the wait.
    EXPECT_TRUE(DesktopShell::ShowInFolder(document));
    ASSERT_TRUE(WaitUntil([&] { return launched_.size() == 2; }, 5000));
    EXPECT_EQ(launched_.last(), QUrl::fromLocalFile(folder_.path()));
    // The shell lets go of the bus before the bus goes away.
    DesktopShell::ResetBus();
}

}  // namespace
}  // namespace velqo

#include "desktopshell_test.moc"
