/*
 * Exercises how a second start of the client finds the first one and hands over its last argument
 * through a local socket. The name tests cover building the socket name from program and role and
 * choosing a folder that only this user can write to. The channel tests then run real sockets:
 * Notify succeeds only when someone listens on the path, and each accepted connection ends in one
 * WordReceived signal, even when it carried nothing. Folders, environment variables and socket
 * files are real, so the tests set modes explicitly and put the environment back.
 */
#include "mirolan/app/single_instance_channel.h"
#include "mirolan/app/single_instance_name.h"

#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace velqo {
namespace {

// A private folder of this test for sockets.
QString SocketFolder(const QString& name)
{
    const QString folder = test::TestEnvironment::MakeFolder(name);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    return folder;
}

// Leaves a socket file behind that nobody listens on, as a killed client does.
void MakeStaleSocketFile(const QString& path)
{
    // A plain socket is used because closing its descriptor leaves the bound file on disk, whereas
    // SingleInstanceChannel::Close() removes it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // The copy carries no terminator; the zero after the path comes from address{}, so the path
    // must be shorter than sun_path.
    std::memcpy(address.sun_path, native.constData(), static_cast<size_t>(native.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(path));
}

// Short waits keep the failing cases quick. The read wait of 100 ms is what ends a connection that
// stays silent.
SingleInstanceChannel::Timing FastTiming()
{
    SingleInstanceChannel::Timing timing;
    timing.connect_ms = 200;
    timing.write_ms = 2000;
    timing.read_ms = 100;
    return timing;
}

TEST(SingleInstanceNameTest, TheNameIsTheProgramFollowedByTheRole)
{
    EXPECT_EQ(SingleInstanceName("mirolan", 0), "mirolan0");
    EXPECT_EQ(SingleInstanceName("mirolan", 1), "mirolan1");
    EXPECT_EQ(SingleInstanceName("mirolan", 5), "mirolan5");
    EXPECT_EQ(SingleInstanceName("mirolan", -1), "mirolan-1");
}

TEST(SingleInstanceNameTest, TheSocketGoesIntoTheFirstFolderOnlyThisUserCanWriteTo)
{
    const QString root = test::TestEnvironment::MakeFolder("socket_folders");
    const QString shared = root + "/shared";
    const QString group = root + "/group";
    const QString own = root + "/own";
    const QString linked = root + "/linked";
    QDir().mkpath(shared);
    QDir().mkpath(group);
    QDir().mkpath(own);
    ::chmod(QFile::encodeName(shared).constData(), 01777);
    ::chmod(QFile::encodeName(group).constData(), 0770);
    ::chmod(QFile::encodeName(own).constData(), 0700);
    ASSERT_TRUE(QFile::link(own, linked));

    // Each refusal has its own cause: shared is writable by everyone even with the sticky bit,
    // group is writable by the group, and linked is refused although its target, own, would pass.
    EXPECT_FALSE(IsPrivateFolder(shared));
    EXPECT_FALSE(IsPrivateFolder(group));
    EXPECT_FALSE(IsPrivateFolder(linked)) << "a link may be swapped for another folder";
    EXPECT_FALSE(IsPrivateFolder(root + "/missing"));
    EXPECT_FALSE(IsPrivateFolder(QString()));
    EXPECT_TRUE(IsPrivateFolder(own));

    // The first three candidates are refused, so the fourth is taken; with no acceptable candidate
    // the path comes back empty.
    EXPECT_EQ(SingleInstanceServerPath("mirolan1", {shared, linked, group, own}), own + "/mirolan1");
    EXPECT_EQ(SingleInstanceServerPath("mirolan1", {shared, group}), QString());

    // A socket address holds 107 bytes of path; a folder too deep is passed over.
    QString deep = own;
    // Each pass adds 7 characters until the folder has at least 120, which puts the socket path
    // over the limit however short the test's root is.
    while (deep.size() < 120)
        deep += "/deeper";
    ASSERT_TRUE(QDir().mkpath(deep));
    ::chmod(QFile::encodeName(deep).constData(), 0700);
    // Shows that the folder is private, so only its length can be the reason it is passed over
    // below.
    EXPECT_TRUE(IsPrivateFolder(deep));
    EXPECT_EQ(SingleInstanceServerPath("mirolan1", {deep, own}), own + "/mirolan1");
}

TEST(SingleInstanceNameTest, WithoutARuntimeFolderAPrivateFolderOfOurOwnIsMadeInTheTemporaryFolder)
{
    // Kept to be put back at the end, because the environment is shared by all tests in the
    // process. The first check needs this variable to name a folder that passes as private.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(SingleInstanceServerPath("mirolan0"), QString::fromLocal8Bit(runtime) + "/mirolan0");

    qunsetenv("XDG_RUNTIME_DIR");
    const QString own = QDir::tempPath() + "/mirolan-" + QString::number(::getuid());
    // Any folder left by an earlier run is removed, so the mode checked below is the one given at
    // creation.
    QDir(own).removeRecursively();
    EXPECT_EQ(SingleInstanceServerPath("mirolan0"), own + "/mirolan0");
    struct stat info;
    ASSERT_EQ(::lstat(QFile::encodeName(own).constData(), &info), 0);
    // st_mode also holds the file type, so only the permission bits are compared.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Someone else's folder (or one opened up) under that name is not used.
    ::chmod(QFile::encodeName(own).constData(), 0777);
    const QString fallback = SingleInstanceServerPath("mirolan0");
    EXPECT_NE(fallback, own + "/mirolan0");
    EXPECT_TRUE(fallback.endsWith("/mirolan/mirolan0")) << fallback.toStdString();
    qputenv("XDG_RUNTIME_DIR", runtime);
}

TEST(SingleInstanceChannelTest, TheHandedOverTextIsTheLastArgument)
{
    // The first entry is the program itself and is never handed over, so a list of one gives the
    // same empty text as an empty list.
    EXPECT_EQ(SingleInstanceChannel::HandOverText({"mirolan"}), QString());
    EXPECT_EQ(SingleInstanceChannel::HandOverText({"mirolan", "a"}), "a");
    EXPECT_EQ(SingleInstanceChannel::HandOverText({"mirolan", "first", "last"}), "last");
    EXPECT_EQ(SingleInstanceChannel::HandOverText({}), QString());
}

TEST(SingleInstanceChannelTest, TheReceiverTakesTheFirstWord)
{
    EXPECT_EQ(SingleInstanceChannel::FirstWord(""), "");
    EXPECT_EQ(SingleInstanceChannel::FirstWord("   \n\t"), "");
    EXPECT_EQ(SingleInstanceChannel::FirstWord("word"), "word");
    EXPECT_EQ(SingleInstanceChannel::FirstWord("  two words"), "two");
    EXPECT_EQ(SingleInstanceChannel::FirstWord("a\tb"), "a");
    EXPECT_EQ(SingleInstanceChannel::FirstWord("mirolan://courseUuid=1&user=2"),
              "mirolan://courseUuid=1&user=2");
    // The text is UTF-8 and is cut at the space, so the two three-byte characters before it must
    // come out whole.
    EXPECT_EQ(SingleInstanceChannel::FirstWord(u8"课程 一"), QString::fromUtf8(u8"课程"));
}

TEST(SingleInstanceChannelTest, ANotifyReachesTheListenerAndNothingElse)
{
    const QString path = SocketFolder("channel_notify") + "/mirolan0";
    SingleInstanceChannel sender;
    sender.SetTiming(FastTiming());
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_FALSE(sender.Notify(path, "nobody")) << "nobody listens";
    EXPECT_LT(elapsed.elapsed(), 5000);
    EXPECT_FALSE(sender.Notify(QString(), "x"));

    SingleInstanceChannel listener;
    listener.SetTiming(FastTiming());
    ASSERT_TRUE(listener.Listen(path));
    EXPECT_TRUE(listener.IsListening());
    QSignalSpy words(&listener, &SingleInstanceChannel::WordReceived);
    EXPECT_TRUE(sender.Notify(path, "last-argument"));
    // Notify returning true does not mean the listener has already emitted its signal, so the
    // count is waited for rather than checked at once.
    ASSERT_TRUE(test::WaitUntil([&] { return words.size() == 1; }));
    EXPECT_EQ(words.at(0).at(0).toString(), "last-argument");

    EXPECT_TRUE(sender.Notify(path, QString())) << "a start without arguments still counts";
    ASSERT_TRUE(test::WaitUntil([&] { return words.size() == 2; }));
    EXPECT_EQ(words.at(1).at(0).toString(), QString());

    // The role is part of the socket's file name, so mirolan1 can be listened on beside mirolan0
    // in the same folder.
    SingleInstanceChannel other_role;
    const QString other_path = QFileInfo(path).path() + "/mirolan1";
    EXPECT_FALSE(other_role.Notify(other_path, "x")) << "another role's name is free";
    EXPECT_TRUE(other_role.Listen(other_path));
    EXPECT_TRUE(listener.IsListening());
}

TEST(SingleInstanceChannelTest, ReadsEndAfterTheWaitAndAreBounded)
{
    const QString path = SocketFolder("channel_reads") + "/mirolan0";
    SingleInstanceChannel listener;
    listener.SetTiming(FastTiming());
    ASSERT_TRUE(listener.Listen(path));
    QSignalSpy words(&listener, &SingleInstanceChannel::WordReceived);

    // Connects and says nothing: given up after the read wait.
    QLocalSocket silent;
    silent.connectToServer(path);
    ASSERT_TRUE(silent.waitForConnected(2000));
    ASSERT_TRUE(test::WaitUntil([&] { return words.size() == 1; }));
    // A silent connection ends as an empty word, the same signal that a start without arguments
    // produces; receivers cannot tell the two apart.
    EXPECT_EQ(words.at(0).at(0).toString(), QString());

    // Sends far more than any command-line word: cut, and the connection ends.
    QLocalSocket flood;
    flood.connectToServer(path);
    ASSERT_TRUE(flood.waitForConnected(2000));
    // Four times the limit is sent as one unbroken run of one-byte characters. With no space to
    // split at, the received word is exactly kMaxMessageBytes long, which shows that the limit did
    // the cutting.
    const QByteArray huge(4 * SingleInstanceChannel::kMaxMessageBytes, 'x');
    flood.write(huge);
    ASSERT_TRUE(test::WaitUntil([&] { return words.size() == 2; }));
    EXPECT_EQ(words.at(1).at(0).toString().size(), SingleInstanceChannel::kMaxMessageBytes);
    EXPECT_TRUE(test::WaitUntil([&] { return flood.state() == QLocalSocket::UnconnectedState; }));

    SingleInstanceChannel sender;
    sender.SetTiming(FastTiming());
    // Neither the silent nor the flooding connection may stop the listener from serving the next
    // one.
    EXPECT_TRUE(sender.Notify(path, "still-listening"));
    ASSERT_TRUE(test::WaitUntil([&] { return words.size() == 3; }));
    EXPECT_EQ(words.at(2).at(0).toString(), "still-listening");
}

TEST(SingleInstanceChannelTest, ALeftoverSocketFileDoesNotKeepTheNameAndClosingFreesIt)
{
    const QString path = SocketFolder("channel_stale") + "/mirolan0";
    MakeStaleSocketFile(path);
    SingleInstanceChannel sender;
    sender.SetTiming(FastTiming());
    EXPECT_FALSE(sender.Notify(path, "x")) << "nobody listens behind a leftover file";

    auto listener = std::make_unique<SingleInstanceChannel>();
    // Listening must cope with the leftover file, since binding to a path that already exists
    // fails with "address in use".
    ASSERT_TRUE(listener->Listen(path));
    QFileInfo socket(path);
    EXPECT_EQ(
        socket.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
        QFile::Permissions())
        << "user-only";
    EXPECT_TRUE(sender.Notify(path, "x"));

    listener->Close();
    EXPECT_FALSE(listener->IsListening());
    // Closing removes the file as well, so the next Notify fails and the path is free for another
    // listener.
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(sender.Notify(path, "x"));

    // A restarted client listens under the same name while the old one lives.
    SingleInstanceChannel restarted;
    EXPECT_TRUE(restarted.Listen(path));
    EXPECT_TRUE(sender.Notify(path, "x"));
    // By now the path belongs to the restarted listener. A destructor that removed the file again
    // would cut off the new one, and the Notify below would fail.
    listener.reset();
    EXPECT_TRUE(restarted.IsListening());
    EXPECT_TRUE(sender.Notify(path, "x")) << "the old object going does not take the name along";
}

}  // namespace
}  // namespace velqo
