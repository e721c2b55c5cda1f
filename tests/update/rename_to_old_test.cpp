// Moving one of the updater's own files aside under its ".old" name.
#include "tests/update/update_fixture.h"
#include "update/rename_to_old.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velqo::test {
namespace {

QStringList rename_lines;

void CaptureRenameDebug(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtDebugMsg)
        rename_lines << text;
}

// Runs step in a child process, as the unprivileged user "nobody" when the
// test runs as root (root writes into read-only folders); the child's exit
// status is the step's result.
bool RunUnprivileged(const std::function<bool()>& step)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        ::_exit(step() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class RenameToOldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        rename_lines.clear();
        previous_ = qInstallMessageHandler(CaptureRenameDebug);
    }
    void TearDown() override { qInstallMessageHandler(previous_); }
    QString File(const QString& name) const { return folder_.path() + '/' + name; }

    // Directly below /tmp, so that the unprivileged user can reach it.
    QTemporaryDir folder_{"/tmp/mirolan-rename-XXXXXX"};
    QtMessageHandler previous_ = nullptr;
};

TEST_F(RenameToOldTest, TheListHoldsTheUpdaterAndItsLibraries)
{
    EXPECT_EQ(UpdaterOwnFiles(), (QStringList{"update", "libbedrock.so", "libuiparts.so"}));
}

TEST_F(RenameToOldTest, RenamesEachFileAndReplacesAnOlderOldCopy)
{
    for (int index = 0; index < UpdaterOwnFiles().size(); ++index) {
        const QString name = UpdaterOwnFiles().at(index);
        SCOPED_TRACE(name.toStdString());
        WriteBytes(File(name), "running " + name.toUtf8(), 0755);
        if (index % 2 == 0)
            WriteBytes(File(name + ".old"), "from an earlier update");
        EXPECT_TRUE(RenameToOld(folder_.path(), index));
        EXPECT_FALSE(QFile::exists(File(name)));
        EXPECT_EQ(ReadBytes(File(name + ".old")), "running " + name.toUtf8());
        EXPECT_EQ(ModeOf(File(name + ".old")), 0755);
    }
    EXPECT_TRUE(rename_lines.isEmpty()) << rename_lines.join('\n').toStdString();
}

TEST_F(RenameToOldTest, FailuresAreWrittenToTheDebugOutput)
{
    // Missing file: the older ".old" copy is still removed first.
    WriteBytes(File("libuiparts.so.old"), "earlier");
    EXPECT_FALSE(RenameToOld(folder_.path(), 2));
    EXPECT_FALSE(QFile::exists(File("libuiparts.so.old")));
    // Outside the list.
    EXPECT_FALSE(RenameToOld(folder_.path(), -1));
    EXPECT_FALSE(RenameToOld(folder_.path(), UpdaterOwnFiles().size()));
    EXPECT_EQ(rename_lines, (QStringList{"Rename failed.", "Rename failed.", "Rename failed."}));
}

TEST_F(RenameToOldTest, AReadOnlyFolderKeepsBothFiles)
{
    WriteBytes(File("update"), "running", 0755);
    WriteBytes(File("update.old"), "earlier");
    ASSERT_EQ(::chmod(QFile::encodeName(folder_.path()).constData(), 0555), 0);
    const QString folder = folder_.path();
    EXPECT_FALSE(RunUnprivileged([folder] { return RenameToOld(folder, 0); }));
    EXPECT_EQ(ReadBytes(File("update")), "running");
    EXPECT_EQ(ReadBytes(File("update.old")), "earlier");

    // The same user renames once the folder may be written.
    ASSERT_EQ(::chmod(QFile::encodeName(folder_.path()).constData(), 0777), 0);
    EXPECT_TRUE(RunUnprivileged([folder] { return RenameToOld(folder, 0); }));
    EXPECT_EQ(ReadBytes(File("update.old")), "running");
}

}  // namespace
}  // namespace velqo::test
