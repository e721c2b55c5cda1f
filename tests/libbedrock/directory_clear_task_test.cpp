/*
 * Checks a folder-clearing task in three parts: the age rule alone, the walk through a real tree,
 * and the copying of a task. The age table passes both times to the static IsOutdated, so the
 * clock plays no part there. The tree tests build files below root_, run DoWork and look at what
 * is left, while outside_ stands for content the task must not reach. Order matters when a tree is
 * built: adding an entry renews its folder's modification time, so a folder gets its own time
 * after its content.
 */
#include "libbedrock/directory_clear_task.h"

#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace velqo {
namespace {

QDateTime At(const QDate& date, int hour, int minute)
{
    return QDateTime(date, QTime(hour, minute));
}

TEST(DirectoryClearTask, DefaultAgeTest)
{
    const QDate today(2026, 3, 14);
    const QDate yesterday = today.addDays(-1);
    // An earlier date is outdated at once, even two minutes later across midnight. Within one day
    // the rows fit a comparison of whole hours: at 15:30 a file from 4:59 gives 15 - 4 = 11 and is
    // outdated, one from 5:00 gives 15 - 5 = 10 and stays.
    struct Case {
        QDateTime modified;
        QDateTime now;
        bool outdated;
    } cases[] = {
        {At(yesterday, 23, 59), At(today, 0, 1), true},
        {At(yesterday, 23, 59), At(today, 9, 30), true},
        {At(today, 0, 0), At(today, 9, 30), false},
        {At(today, 4, 59), At(today, 15, 30), true},
        {At(today, 5, 0), At(today, 15, 30), false},
        {At(today, 15, 0), At(today, 15, 30), false},
        {At(QDate(2025, 12, 31), 23, 0), At(QDate(2026, 1, 1), 0, 0), true},
        {At(today.addDays(1), 1, 0), At(today, 15, 30), true},  // future date: only the hour counts
        {At(today.addDays(1), 6, 0), At(today, 15, 30), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DirectoryClearTask::IsOutdated(c.modified, c.now), c.outdated)
            << c.modified.toString().toStdString() << " at " << c.now.toString().toStdString();
}

class ClearTaskTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = test::TestEnvironment::MakeFolder(QStringLiteral("clear"));
        outside_ = test::TestEnvironment::MakeFolder(QStringLiteral("outside"));
    }

    QString Make(const QString& relative, const QDateTime& when)
    {
        const QString path = root_ + "/" + relative;
        // QFile::open does not create missing folders, so the parents have to exist first.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        // Set only after the file is closed, because writing the byte would renew the time.
        SetModified(path, when);
        return path;
    }

    // Works on files and folders alike.
    static void SetModified(const QString& path, const QDateTime& when)
    {
        // The first element is the access time, which UTIME_OMIT leaves alone; the second is the
        // modification time in whole seconds.
        const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(when.toSecsSinceEpoch()), 0}};
        EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0)
            << path.toStdString();
    }

    // Follows links, so a link whose target is gone counts as missing here.
    bool Exists(const QString& relative) const { return QFileInfo::exists(root_ + "/" + relative); }

    QString root_;
    QString outside_;
    // One minute before midnight of the previous day: the earlier date alone makes an entry
    // outdated, whatever the hour the test runs at.
    const QDateTime yesterday_late_ = At(QDate::currentDate().addDays(-1), 23, 59);
    const QDateTime now_ = QDateTime::currentDateTime();
};

TEST_F(ClearTaskTree, DefaultFiltersRemoveOldEntriesOnly)
{
    Make("old.txt", yesterday_late_);
    Make("new.txt", now_);
    Make(".hidden_old", yesterday_late_);
    Make("sub/old.txt", yesterday_late_);
    Make("sub/new.txt", now_);
    // A recent folder has to be entered and cleaned inside instead of being removed whole.
    SetModified(root_ + "/sub", now_);
    Make("olddir/new.txt", now_);
    // Must come after Make, which renewed the folder's time by creating new.txt in it.
    SetModified(root_ + "/olddir", yesterday_late_);
    // The root is made old last, to show that its own age does not count against it.
    SetModified(root_, yesterday_late_);

    DirectoryClearTask(root_).DoWork();

    EXPECT_FALSE(Exists("old.txt"));
    EXPECT_TRUE(Exists("new.txt"));
    EXPECT_TRUE(Exists(".hidden_old")) << "hidden entries are neither tested nor deleted";
    EXPECT_FALSE(Exists("sub/old.txt"));
    EXPECT_TRUE(Exists("sub/new.txt"));
    EXPECT_FALSE(Exists("olddir")) << "an old folder goes whole, new content included";
    EXPECT_TRUE(QDir(root_).exists()) << "the task folder itself always stays";
}

TEST_F(ClearTaskTree, FiltersDecideWhatGoes)
{
    const auto always = [](const QString&) { return true; };
    const auto cache_only = [](const QString& path) { return path.endsWith("/cache"); };
    // The four flags tell which entries must still exist after the run. In the first row only
    // a/cache goes, along with the file in it; in the second all three files go but their folders
    // stay.
    struct Case {
        const char* name;
        DirectoryClearTask::Restrict dirs;
        DirectoryClearTask::Restrict files;
        bool top_file, deep_file, cache_dir, deep_dir;
    } cases[] = {
        {"folder filter removes a subtree", cache_only, nullptr, true, true, false, true},
        {"no folder filter walks every level", nullptr, always, false, false, true, true},
        {"no file filter deletes no file", nullptr, nullptr, true, true, true, true},
        {"both", cache_only, always, false, false, false, true},
    };
    for (const Case& c : cases) {
        // Every row needs the full tree again, since the row before may have deleted parts of it.
        SetUp();
        Make("top.txt", now_);
        Make("a/b/deep.txt", now_);
        Make("a/cache/kept_by_file_filter.txt", now_);
        DirectoryClearTask task(root_);
        task.SetDirRestrict(c.dirs);
        task.SetFileRestrict(c.files);
        task.DoWork();
        EXPECT_EQ(Exists("top.txt"), c.top_file) << c.name;
        EXPECT_EQ(Exists("a/b/deep.txt"), c.deep_file) << c.name;
        EXPECT_EQ(Exists("a/cache"), c.cache_dir) << c.name;
        EXPECT_EQ(Exists("a/b"), c.deep_dir) << c.name << ": emptied folders stay";
    }
}

TEST_F(ClearTaskTree, LinksAreRemovedAsLinksAndNeverFollowed)
{
    QFile outside_file(outside_ + "/precious.txt");
    ASSERT_TRUE(outside_file.open(QIODevice::WriteOnly));
    outside_file.close();
    ASSERT_TRUE(QFile::link(outside_, root_ + "/dirlink"));
    ASSERT_TRUE(QFile::link(outside_file.fileName(), root_ + "/filelink"));

    DirectoryClearTask task(root_);
    const auto always = [](const QString&) { return true; };
    task.SetDirRestrict(always);
    task.SetFileRestrict(always);
    task.DoWork();

    // isSymLink looks at the link itself. An existence check would follow it and answer for the
    // target instead.
    EXPECT_FALSE(QFileInfo(root_ + "/dirlink").isSymLink());
    EXPECT_FALSE(QFileInfo(root_ + "/filelink").isSymLink());
    EXPECT_TRUE(QFile::exists(outside_file.fileName()));
    EXPECT_TRUE(QDir(outside_).exists());
}

TEST(DirectoryClearTaskCopy, CopiesCarryBothFiltersAndTheFolder)
{
    DirectoryClearTask task(QStringLiteral("/a"));
    task.SetFileRestrict([](const QString& p) { return p == "f"; });
    // Clearing the filter explicitly shows that a copy keeps "no filter" and does not return to a
    // default one.
    task.SetDirRestrict(nullptr);
    DirectoryClearTask copy = task;
    EXPECT_EQ(copy.GetTaskDir(), "/a");
    EXPECT_TRUE(copy.GetFileRestrict()("f"));
    EXPECT_FALSE(copy.GetDirRestrict());
}

}  // namespace
}  // namespace velqo
