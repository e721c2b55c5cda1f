// A detached start as the client makes it for the updater: the program runs
// in the given folder with its arguments, in a process group of its own but
// our session, holds none of our descriptors, and leaves no zombie.
#include "libbedrock/detached_start.h"

#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace velqo {
namespace {

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(DetachedStartTest, TheProgramRunsInItsOwnGroupOfOurSessionWithNoneOfOurFilesAndIsReaped)
{
    const QString folder = test::TestEnvironment::MakeFolder("detached_start");
    const QString script = folder + "/child";
    // What the child saw: its arguments, folder, group and session (fields
    // 5 and 6 of its stat) and the descriptors it holds; written whole, then
    // renamed.
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "#!/bin/sh\n"
        "out=\"$0.seen\"\n"
        "{ printf '%s\\n' \"$@\"; pwd; cut -d' ' -f5,6 /proc/$$/stat;\n"
        "  for f in /proc/$$/fd/*; do readlink \"$f\"; done; } > \"$out.tmp\"\n"
        "mv \"$out.tmp\" \"$out\"\n");
    file.close();
    ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // A descriptor of ours that a plain fork and exec would pass on.
    int ours[2];
    ASSERT_EQ(::pipe(ours), 0);

    qint64 pid = 0;
    ASSERT_TRUE(StartDetached(script, {"-update", "二 words"}, folder, &pid));
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(test::WaitUntil([&] { return QFileInfo::exists(script + ".seen"); }, 10000));
    const QList<QByteArray> seen = ReadFile(script + ".seen").split('\n');
    ASSERT_GE(seen.size(), 5);
    EXPECT_EQ(seen[0], "-update");
    EXPECT_EQ(QString::fromUtf8(seen[1]), QStringLiteral("二 words"));
    EXPECT_EQ(QString::fromLocal8Bit(seen[2]), QDir(folder).canonicalPath());
    const QList<QByteArray> group_and_session = seen[3].simplified().split(' ');
    ASSERT_EQ(group_and_session.size(), 2);
    EXPECT_EQ(group_and_session[0].toLongLong(), pid) << "a process group of its own";
    EXPECT_EQ(group_and_session[1].toLongLong(), ::getsid(0)) << "our session";
    struct stat pipe_status {};
    ASSERT_EQ(::fstat(ours[0], &pipe_status), 0);
    const QByteArray our_pipe = "pipe:[" + QByteArray::number(qulonglong(pipe_status.st_ino)) + "]";
    EXPECT_FALSE(seen.mid(4).contains(our_pipe)) << ReadFile(script + ".seen").toStdString();

    ::close(ours[0]);
    ::close(ours[1]);

    // Once it ends, the event loop reaps it: no zombie stays.
    const QString entry = QStringLiteral("/proc/%1").arg(pid);
    EXPECT_TRUE(test::WaitUntil([&] { return !QFileInfo::exists(entry); }, 10000)) << "a zombie stays";
}

TEST(DetachedStartTest, AProgramOrFolderThatIsNotThereIsAFailedStart)
{
    const QString folder = test::TestEnvironment::MakeFolder("detached_start_missing");
    EXPECT_FALSE(StartDetached(folder + "/nothing", {}, folder));
    EXPECT_FALSE(StartDetached("/bin/true", {}, folder + "/gone"));
    EXPECT_FALSE(StartDetached(QString(), {}, folder));
}

}  // namespace
}  // namespace velqo
