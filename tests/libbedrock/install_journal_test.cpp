/*
 * Checks the journal that records installation steps as lines of a text file and reads them back
 * as entries. One group of tests writes through Create and Record and compares the exact bytes;
 * the other puts prepared bytes in the file, opens it with OpenExisting and checks what Read
 * accepts. An unfinished last line is ignored, but a complete line that makes no sense spoils the
 * whole journal.
 */
#include "libbedrock/install_journal.h"
#include "tests/support/test_environment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace velqo {
namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE requires it; a failure here does not stop the calling test.
void Write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

TEST(InstallJournalTest, RecordsStepsInOrderAndOnlyOneExistsAtATime)
{
    const QString folder = test::TestEnvironment::MakeFolder("journal-record");
    EXPECT_FALSE(IsInstallJournalPresent(folder));
    InstallJournal journal(folder);
    ASSERT_TRUE(journal.Create());
    EXPECT_TRUE(IsInstallJournalPresent(folder));
    EXPECT_TRUE(journal.Record(InstallJournal::Action::kFolderCreated, "html/新"));
    EXPECT_TRUE(journal.Record(InstallJournal::Action::kReplaced, "mirolan"));
    EXPECT_TRUE(journal.Record(InstallJournal::Action::kCreated, "html/新/a b.html"));
    // After the header comes one line per step: a letter, a space and the path. The path runs to
    // the end of the line, so the space in "a b.html" needs no escaping.
    EXPECT_EQ(ReadAll(InstallJournalPath(folder)),
              QByteArray(kInstallJournalHeader) + "\nD html/新\nR mirolan\nC html/新/a b.html\n");

    // While the first journal is held, a second one for the same folder can neither create nor
    // open it. After Remove, the same second object reports kAbsent instead of kBusy.
    InstallJournal second(folder);
    EXPECT_FALSE(second.Create());
    EXPECT_EQ(second.OpenExisting(), InstallJournal::OpenResult::kBusy);

    InstallJournal::Contents contents;
    ASSERT_TRUE(journal.Read(contents));
    ASSERT_EQ(contents.entries.size(), 3u);
    EXPECT_EQ(contents.entries[1].action, InstallJournal::Action::kReplaced);
    EXPECT_EQ(contents.entries[2].path, "html/新/a b.html");
    EXPECT_FALSE(contents.committed);
    EXPECT_TRUE(journal.RecordCommit());
    ASSERT_TRUE(journal.Read(contents));
    EXPECT_TRUE(contents.committed);
    EXPECT_TRUE(journal.Remove());
    EXPECT_FALSE(IsInstallJournalPresent(folder));
    EXPECT_EQ(second.OpenExisting(), InstallJournal::OpenResult::kAbsent);
}

TEST(InstallJournalTest, PathsLeavingTheFolderAreRefused)
{
    const QString folder = test::TestEnvironment::MakeFolder("journal-paths");
    InstallJournal journal(folder);
    ASSERT_TRUE(journal.Create());
    // Besides absolute and climbing paths, empty parts, "." parts, backslashes and a closing slash
    // are refused. The line break matters to the format: "a\nR b" would read back as two steps.
    for (const char* path : {"", "/etc/passwd", "../x", "a/../../x", "a//b", "./a", "a\\b", "a\nR b", "a/"})
        EXPECT_FALSE(journal.Record(InstallJournal::Action::kCreated, QString::fromUtf8(path))) << path;
    // Two dots are refused only as a whole path part, not inside a name.
    EXPECT_TRUE(journal.Record(InstallJournal::Action::kCreated, "a..b/c"));
}

TEST(InstallJournalTest, ALineCutOffWhileWrittenDoesNotCount)
{
    const QString folder = test::TestEnvironment::MakeFolder("journal-cut");
    // The last line has no line break, so it counts as cut off and only "mirolan" is read.
    Write(InstallJournalPath(folder), QByteArray(kInstallJournalHeader) + "\nR mirolan\nR skins/a.p");
    InstallJournal journal(folder);
    ASSERT_EQ(journal.OpenExisting(), InstallJournal::OpenResult::kOpened);
    InstallJournal::Contents contents;
    ASSERT_TRUE(journal.Read(contents));
    ASSERT_EQ(contents.entries.size(), 1u);
    EXPECT_EQ(contents.entries[0].path, "mirolan");

    // Cut off within the first line: nothing was recorded yet.
    Write(InstallJournalPath(folder), QByteArray(kInstallJournalHeader).left(5));
    ASSERT_TRUE(journal.Read(contents));
    EXPECT_TRUE(contents.entries.empty());
}

TEST(InstallJournalTest, DamagedLinesMakeTheWholeJournalUnreadable)
{
    const QString folder = test::TestEnvironment::MakeFolder("journal-damaged");
    InstallJournal journal(folder);
    // OpenExisting needs a file, but it does not judge the content; that is left to Read.
    Write(InstallJournalPath(folder), "x");
    ASSERT_EQ(journal.OpenExisting(), InstallJournal::OpenResult::kOpened);
    // In turn: a foreign header, an unknown letter, a path leaving the folder, a step without a
    // path, and bytes that are not valid UTF-8. Each text ends with a line break, so none passes
    // as merely cut off.
    for (const QByteArray& text :
         {QByteArray("other 1\n"), QByteArray(kInstallJournalHeader) + "\nQ a\n",
          QByteArray(kInstallJournalHeader) + "\nR ../a\n", QByteArray(kInstallJournalHeader) + "\nR\n",
          QByteArray(kInstallJournalHeader) + "\nR \xff\xfe\n"}) {
        Write(InstallJournalPath(folder), text);
        InstallJournal::Contents contents;
        EXPECT_FALSE(journal.Read(contents)) << text.toStdString();
    }
}

}  // namespace
}  // namespace velqo
