/*
 * Runs three start-up jobs against real folders: clearing away leftover .old files, launching the
 * updater program and checking that the per-user folder takes a file. The tests make their folders
 * through TestEnvironment, fill them where needed with WriteFile, call the function and then look
 * at its result, the disk or the shared toast. The install journal ties the clean-up to the
 * updater: while it lies in the folder, the .old files must stay, because a rollback needs them.
 */
#include "mirolan/app/startup_services.h"

#include "libbedrock/install_journal.h"
#include "libbedrock/storage_alarm.h"
#include "libuiparts/shared_toast.h"
#include "libuiparts/transient_message.h"

#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace velqo {
namespace {

// ASSERT_TRUE returns from this helper alone, so a file that cannot be opened marks the test as
// failed while the caller runs on. The QFile destructor closes the file, which puts the bytes on
// disk before the next step.
void WriteFile(const QString& path, const QByteArray& content = "x")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// A file that cannot be opened and an empty one both give an empty array, so compare the result
// with non-empty content.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(StartupServicesTest, OnlyTopLevelFilesEndingInOldAreRemoved)
{
    const QString folder = test::TestEnvironment::MakeFolder("old_files");
    const QString outside = test::TestEnvironment::MakeFolder("old_files_outside");
    WriteFile(folder + "/a.old");
    WriteFile(folder + "/libcomms.so.old");
    WriteFile(folder + "/a.old.bak");
    WriteFile(folder + "/a.older");
    WriteFile(folder + "/old");
    WriteFile(folder + "/mirolan");
    ASSERT_TRUE(QDir(folder).mkpath("sub"));
    WriteFile(folder + "/sub/b.old");
    ASSERT_TRUE(QDir(folder).mkpath("d.old"));
    WriteFile(folder + "/d.old/inside");
    // A link is removed as a link; what it points to stays.
    WriteFile(outside + "/target.old");
    ASSERT_TRUE(QFile::link(outside + "/target.old", folder + "/link.old"));
    ASSERT_TRUE(QFile::link(outside, folder + "/folderlink.old"));

    // The three are a.old, libcomms.so.old and link.old. The folder d.old and the link to a
    // folder, folderlink.old, match by name but are not counted.
    EXPECT_EQ(DeleteOldFilesIn(folder), 3);

    // exists() follows a link to its target, so isSymLink() is asked as well: a link left behind
    // with its target gone would otherwise pass as removed.
    for (const char* gone : {"a.old", "libcomms.so.old", "link.old"})
        EXPECT_FALSE(QFileInfo(folder + "/" + gone).exists() || QFileInfo(folder + "/" + gone).isSymLink())
            << gone;
    for (const char* kept : {"a.old.bak", "a.older", "old", "mirolan", "sub/b.old", "d.old/inside"})
        EXPECT_TRUE(QFileInfo::exists(folder + "/" + kept)) << kept;
    EXPECT_TRUE(QFileInfo(folder + "/folderlink.old").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + "/target.old"));
    EXPECT_EQ(DeleteOldFilesIn(folder), 0);
    EXPECT_EQ(DeleteOldFilesIn(folder + "/missing"), 0);
}

TEST(StartupServicesTest, NothingIsRemovedWhileTheUpdatersInstallJournalIsThere)
{
    const QString folder = test::TestEnvironment::MakeFolder("old_files_journal");
    WriteFile(folder + "/mirolan.old");
    WriteFile(folder + "/libbedrock.so.old");
    {
        InstallJournal journal(folder);
        ASSERT_TRUE(journal.Create());
        ASSERT_TRUE(journal.Record(InstallJournal::Action::kReplaced, "mirolan"));
        EXPECT_EQ(DeleteOldFilesIn(folder), 0) << "an install runs";
    }
    ASSERT_TRUE(IsInstallJournalPresent(folder)) << "an updater ended half-way leaves it";
    EXPECT_EQ(DeleteOldFilesIn(folder), 0) << "the next updater rolls back with them";
    EXPECT_TRUE(QFileInfo::exists(folder + "/mirolan.old"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/libbedrock.so.old"));

    // Removing the journal is the one change before the last call, so the two deletions show that
    // the journal alone held them back.
    ASSERT_TRUE(QFile::remove(InstallJournalPath(folder)));
    EXPECT_EQ(DeleteOldFilesIn(folder), 2);
}

TEST(StartupServicesTest, TheUpdaterStartsDetachedWithItsThreeFlagsInTheGivenWorkingFolder)
{
    const QString program = test::TestEnvironment::MakeFolder("updater_program");
    const QString work = test::TestEnvironment::MakeFolder("updater_work");
    // The script writes its arguments and its working folder to a .tmp file and renames it at the
    // end. update.args therefore appears complete, and the wait below cannot read it half-written.
    WriteFile(program + "/update",
              "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\"\npwd >> \"$0.args.tmp\"\n"
              "mv \"$0.args.tmp\" \"$0.args\"\n");
    ASSERT_TRUE(
        QFile::setPermissions(program + "/update", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    EXPECT_TRUE(StartUpdaterIn(program, work));
    ASSERT_TRUE(test::WaitUntil([&] { return QFileInfo::exists(program + "/update.args"); }, 10000));
    EXPECT_EQ(ReadFile(program + "/update.args"), "-update\n-startup\n-silent\n" + work.toUtf8() + "\n");

    EXPECT_FALSE(StartUpdaterIn(test::TestEnvironment::MakeFolder("no_updater"), work))
        << "a missing updater is only a failed start";
}

// A per-user folder that takes no file is told at start, once, on the
// toast (nothing blocks the start); one that does is not mentioned.
TEST(StartupServicesTest, AUserFolderThatTakesNoFileIsToldAtStart)
{
    QSignalSpy reports(StorageAlarm::Instance(), &StorageAlarm::SigWriteFailed);
    // The toast is shared, so one still showing from earlier would spoil the check that a usable
    // folder raises none.
    HideSharedToast();
    EXPECT_TRUE(CheckUserDataFolderAt(test::TestEnvironment::MakeFolder("roomy-user")));
    EXPECT_EQ(reports.count(), 0);
    EXPECT_FALSE(creatTransientMessage()->isVisible());

    // The folder to be checked lies below a regular file, so it cannot be created, whatever rights
    // the test runs with.
    const QString blocked = test::TestEnvironment::MakeFolder("blocked-user") + "/file";
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(CheckUserDataFolderAt(blocked + "/appdata"));
    EXPECT_EQ(reports.count(), 1);
    TransientMessage* toast = creatTransientMessage();
    EXPECT_TRUE(toast->isVisible());
    bool told = false;
    for (QLabel* label : toast->findChildren<QLabel*>())
        told = told || label->text() == QString::fromUtf8(StorageAlarm::kUserNotice);
    EXPECT_TRUE(told);
    HideSharedToast();
}

}  // namespace
}  // namespace velqo
