// The install pass: copy with ".old" copies, commit, rollback, and recovery
// from the journal.
#include "libbedrock/install_journal.h"
#include "tests/support/test_environment.h"
#include "tests/update/update_fixture.h"
#include "update/install_pass.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace velqo::test {
namespace {

// Each test gets a program folder with an old installation and a staged folder with an update that
// replaces two files and adds one. A successful test ends in ExpectInstalled; a rolled-back one
// compares a new Snapshot with before_.
class InstallPassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counter is static because gtest builds a new fixture object for each test; a plain
        // member would start over and give every test the same folder name.
        const QString work = TestEnvironment::MakeFolder(QStringLiteral("install-%1").arg(++round_));
        program_ = work + "/program";
        staged_ = work + "/staged";
        WriteBytes(program_ + "/mirolan", "old client", 0755);
        // The library and mirolan.cfg have no staged counterpart, so they show that an install
        // leaves other files alone.
        WriteBytes(program_ + "/libbedrock.so", "old library", 0755);
        WriteBytes(program_ + "/skins/a.png", "old picture");
        WriteBytes(program_ + "/mirolan.cfg", "settings");
        // The new client comes without execute bits: it must keep them.
        WriteBytes(staged_ + "/mirolan", "new client", 0644);
        WriteBytes(staged_ + "/skins/a.png", "new picture");
        WriteBytes(staged_ + "/html/new/page.html", "new page");
        before_ = Snapshot(program_);
    }

    void ExpectInstalled() const
    {
        EXPECT_EQ(ReadBytes(program_ + "/mirolan"), "new client");
        // The staged client is 0644, so these execute bits can only come from the 0755 file it
        // replaced.
        EXPECT_EQ(ModeOf(program_ + "/mirolan") & 0111, 0111);
        EXPECT_EQ(ReadBytes(program_ + "/skins/a.png"), "new picture");
        EXPECT_EQ(ReadBytes(program_ + "/html/new/page.html"), "new page");
        EXPECT_EQ(ReadBytes(program_ + "/libbedrock.so"), "old library");
        EXPECT_EQ(ReadBytes(program_ + "/mirolan.cfg"), "settings");
        for (const QString& path : Snapshot(program_).keys())
            EXPECT_FALSE(path.endsWith(".old")) << path.toStdString();
        EXPECT_FALSE(IsInstallJournalPresent(program_));
    }

    QString program_;
    QString staged_;
    // The program folder before the install. A test that changes the folder after SetUp must take
    // it again, or a correct rollback would look wrong.
    QMap<QString, QByteArray> before_;
    static int round_;
};

int InstallPassTest::round_ = 0;

TEST_F(InstallPassTest, CopyKeepsOldCopiesThenCommitRemovesThem)
{
    InstallPass pass(staged_, program_);
    QStringList renamed;
    pass.SetObserver([&](InstallPass::Step step, const QString& path) {
        if (step == InstallPass::Step::kRenamed)
            renamed << path;
    });
    EXPECT_EQ(pass.CopyDownloads(), 0);
    // Sorted so that the test does not depend on the order in which the files are visited.
    renamed.sort();
    // page.html is missing here because it had no earlier file to rename.
    EXPECT_EQ(renamed, (QStringList{"mirolan", "skins/a.png"}));
    EXPECT_EQ(ReadBytes(program_ + "/mirolan.old"), "old client");
    EXPECT_TRUE(IsInstallJournalPresent(program_));
    EXPECT_TRUE(pass.CommitOrRollback(0));
    ExpectInstalled();
}

TEST_F(InstallPassTest, AnEarlierOldCopyIsReplaced)
{
    WriteBytes(program_ + "/mirolan.old", "from an earlier update");
    InstallPass pass(staged_, program_);
    EXPECT_EQ(pass.CopyDownloads(), 0);
    EXPECT_EQ(ReadBytes(program_ + "/mirolan.old"), "old client");
    EXPECT_TRUE(pass.CommitOrRollback(0));
    ExpectInstalled();
}

TEST_F(InstallPassTest, AFailedCopyRollsBackToByteIdenticalOriginals)
{
    // A folder where the update has a file: that copy fails.
    WriteBytes(staged_ + "/conf", "new conf");
    WriteBytes(program_ + "/conf/keep.txt", "user data");
    before_ = Snapshot(program_);
    InstallPass pass(staged_, program_);
    // The result counts failed files. Passing a count other than zero to CommitOrRollback is what
    // asks for the rollback, and true then means that the rollback succeeded.
    EXPECT_EQ(pass.CopyDownloads(), 1);
    EXPECT_TRUE(pass.CommitOrRollback(1));
    EXPECT_EQ(Snapshot(program_), before_);
    EXPECT_FALSE(IsInstallJournalPresent(program_));
}

TEST_F(InstallPassTest, LinksInTheInstallationAreNeverWrittenThrough)
{
    const QString outside = TestEnvironment::MakeFolder("install-outside");
    WriteBytes(outside + "/a.png", "outside picture");
    QDir(program_ + "/skins").removeRecursively();
    // skins is now a link to a folder outside, so the staged skins/a.png would land there if the
    // pass followed it.
    ASSERT_TRUE(QFile::link(outside, program_ + "/skins"));
    before_ = Snapshot(program_);
    InstallPass pass(staged_, program_);
    EXPECT_GT(pass.CopyDownloads(), 0);
    EXPECT_TRUE(pass.CommitOrRollback(1));
    EXPECT_EQ(Snapshot(program_), before_);
    EXPECT_EQ(ReadBytes(outside + "/a.png"), "outside picture");
    // Checks the names too: a ".old" copy or a partly written file left beside the picture would
    // also mean the link was followed.
    EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList{"a.png"});
}

TEST_F(InstallPassTest, AnUnfinishedInstallIsRolledBackByTheNextUpdater)
{
    {
        // The inner block destroys the pass without a commit. Recovery is refused while a pass is
        // alive, so it has to be gone before the next step.
        InstallPass pass(staged_, program_);
        EXPECT_EQ(pass.CopyDownloads(), 0);
        // Ends here, as an updater ended before its commit.
    }
    EXPECT_TRUE(IsInstallJournalPresent(program_));
    EXPECT_TRUE(RecoverInterruptedInstall(program_));
    EXPECT_EQ(Snapshot(program_), before_);
    // With no journal present, recovery reports success, so an updater can call it at every start.
    EXPECT_TRUE(RecoverInterruptedInstall(program_)) << "nothing left to do";
}

TEST_F(InstallPassTest, ACommittedInstallIsCompletedByTheNextUpdater)
{
    WriteBytes(program_ + "/mirolan.old", "old client", 0755);
    WriteBytes(program_ + "/mirolan", "new client", 0755);
    {
        // Builds by hand the state of an updater that ended after recording its commit but before
        // removing the ".old" copies. The commit record decides the direction: recovery keeps the
        // new client and deletes the old copy. The block closes the journal before recovery opens
        // it.
        InstallJournal journal(program_);
        ASSERT_TRUE(journal.Create());
        ASSERT_TRUE(journal.Record(InstallJournal::Action::kReplaced, "mirolan"));
        ASSERT_TRUE(journal.RecordCommit());
    }
    EXPECT_TRUE(RecoverInterruptedInstall(program_));
    EXPECT_EQ(ReadBytes(program_ + "/mirolan"), "new client");
    EXPECT_FALSE(QFile::exists(program_ + "/mirolan.old"));
    EXPECT_FALSE(IsInstallJournalPresent(program_));
}

TEST_F(InstallPassTest, AnInstallUnderWayIsLeftToItsUpdater)
{
    InstallPass pass(staged_, program_);
    EXPECT_EQ(pass.CopyDownloads(), 0);
    const auto during = Snapshot(program_);
    // A second updater neither rolls it back nor starts an install of its own.
    EXPECT_FALSE(RecoverInterruptedInstall(program_));
    InstallPass second(staged_, program_);
    // The second pass reports one failure without touching a file, and its rollback returns false:
    // it must not undo an install that belongs to the first pass.
    EXPECT_EQ(second.CopyDownloads(), 1);
    EXPECT_FALSE(second.CommitOrRollback(1));
    EXPECT_EQ(Snapshot(program_), during);
    // The first pass can still commit, so the refused attempts did not disturb its journal.
    EXPECT_TRUE(pass.CommitOrRollback(0));
    ExpectInstalled();
}

TEST_F(InstallPassTest, ADamagedJournalKeepsEverything)
{
    WriteBytes(program_ + "/mirolan.old", "old client", 0755);
    // In turn: an unknown action after a valid line, a path that climbs out of the program folder,
    // an absolute path, and a wrong header. The first case shows that a journal is judged whole:
    // acting on its valid "R mirolan" line would use up mirolan.old and change the snapshot.
    const QByteArray damaged[] = {
        QByteArray(kInstallJournalHeader) + "\nR mirolan\nX what\n",
        QByteArray(kInstallJournalHeader) + "\nR ../outside\n",
        QByteArray(kInstallJournalHeader) + "\nC /etc/passwd\n",
        QByteArray("another format\nR mirolan\n"),
    };
    for (const QByteArray& text : damaged) {
        WriteBytes(program_ + "/update.journal", text);
        const auto kept = Snapshot(program_);
        EXPECT_FALSE(RecoverInterruptedInstall(program_)) << text.toStdString();
        EXPECT_EQ(Snapshot(program_), kept) << text.toStdString();
    }
}

}  // namespace
}  // namespace velqo::test
