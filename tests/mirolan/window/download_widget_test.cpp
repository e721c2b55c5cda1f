// The download list: rows newest first, the pop-up's height as rows come and
// go, the file-kind icons, progress, ending, cancelling, opening and where
// the pop-up stands.
#include "mirolan/window/download_item.h"
#include "mirolan/window/download_widget.h"

#include "libuiparts/compositor_probe.h"
#include "libuiparts/directory_locator.h"

#include "libbedrock/directory_manager.h"

#include "platform/desktopshell/desktop_shell.h"

#include "tests/support/wait_until.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velqo {
namespace {

// Keeps what the list hands to the desktop instead of opening it.
class OpenedUrls {
public:
    OpenedUrls()
    {
        // A QDBusConnection made from a name that was never connected is a disconnected one, so no
        // request can reach the real desktop over it.
        DesktopShell::SetBus(QDBusConnection(QStringLiteral("no bus")));
        // The launcher is shared by the whole process and keeps a pointer to this object.
        // Returning true reports the address as opened.
        DesktopShell::SetUrlLauncher([this](const QUrl& url) {
            urls_.append(url);
            return true;
        });
    }
    ~OpenedUrls()
    {
        // The launcher refers to this object's list, so it must be taken out before the object
        // goes. Resetting the bus keeps later tests from running on the disconnected one.
        DesktopShell::SetUrlLauncher(nullptr);
        DesktopShell::ResetBus();
    }
    const QList<QUrl>& Urls() const { return urls_; }

private:
    QList<QUrl> urls_;
};

// Gives the names in the order of GetRows, so one comparison checks both which rows exist and how
// they are ordered.
QStringList RowNames(const DownloadWidget& list)
{
    QStringList names;
    for (DownloadItem* row : list.GetRows())
        names << row->GetNameLabel()->text();
    return names;
}

TEST(DownloadWidgetTest, IsBuiltHiddenAsAFramelessToolBesideItsOwner)
{
    QWidget owner;
    DownloadWidget list(&owner);
    EXPECT_FALSE(list.isVisible());
    // Equal minimum and maximum fix the width at 355; the height can still change, up to 450.
    EXPECT_EQ(list.minimumWidth(), 355);
    EXPECT_EQ(list.maximumWidth(), 355);
    EXPECT_EQ(list.maximumHeight(), 450);
    EXPECT_TRUE(list.windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(list.windowFlags().testFlag(Qt::FramelessWindowHint));
    // See-through only where a compositor shows it (the suite's display
    // has none).
    EXPECT_EQ(list.testAttribute(Qt::WA_TranslucentBackground), CompositorProbe::TranslucencyShows());
    EXPECT_EQ(list.GetImagePath(),
              UiDirectoryManager()->GetSkinsDirPath() + "/default/MainWindow/dowload_widget_background.png");
    EXPECT_TRUE(QFileInfo::exists(list.GetImagePath()));
    EXPECT_EQ(list.GetFirstPoint(), QPoint(25, 25));
    EXPECT_EQ(list.GetSecondPoint(), QPoint(26, 26));
    EXPECT_EQ(list.GetTaskCount(), 0);
    EXPECT_EQ(list.GetDownloadingCount(), 0);
}

TEST(DownloadWidgetTest, RowsAreNewestFirstAndAnIdHasOneRow)
{
    DownloadWidget list;
    list.AddTask("/tmp/a.pdf", 7);
    list.AddTask("/tmp/b.pdf", 3);
    list.AddTask("/tmp/c.pdf", 9);
    // Id 3 already has a row, so this call changes nothing: the row keeps b.pdf and its place, and
    // the count stays at 3.
    list.AddTask("/tmp/other.pdf", 3);
    EXPECT_EQ(RowNames(list), QStringList({"c.pdf", "b.pdf", "a.pdf"}));
    EXPECT_EQ(list.GetTaskCount(), 3);
    EXPECT_EQ(list.GetDownloadingCount(), 3);
    EXPECT_TRUE(list.HasTask(3));
    EXPECT_FALSE(list.HasTask(4));
    DownloadItem* row = list.GetItem(3);
    EXPECT_EQ(row->GetFilePath(), "/tmp/b.pdf");
    EXPECT_EQ(row->size(), QSize(305, 28));
    // A running row offers cancel, not open.
    EXPECT_FALSE(row->GetOpenButton()->isVisibleTo(row));
    // The list is not shown in this test, so isVisible() would be false for all of these.
    // isVisibleTo(row) asks instead whether the part would be seen if the row were.
    EXPECT_FALSE(row->GetOpenFolderButton()->isVisibleTo(row));
    EXPECT_TRUE(row->GetLowerRow()->isVisibleTo(row));
    EXPECT_TRUE(row->GetCancelButton()->isVisibleTo(row));
}

// Rows of 28 pixels 10 apart: the scroll area follows them below 400, the
// pop-up is 50 taller; from the eleventh row (408) both stay and it scrolls.
TEST(DownloadWidgetTest, HeightFollowsTheRowsUntilTheyScroll)
{
    // For n rows the content is 28n + 10(n - 1) pixels high. Three rows give 84 + 20 = 104 and a
    // pop-up of 154; ten give 280 + 90 = 370 and 420. Eleven would need 408, so the area keeps its
    // 370.
    DownloadWidget list;
    const struct {
        int rows;
        int area;
        int popup;
    } growing[] = {{1, 28, 78}, {3, 104, 154}, {10, 370, 420}, {11, 370, 420}, {14, 370, 420}};
    // Serves as the row's id and as the number in its file name.
    uint next = 1;
    for (const auto& c : growing) {
        // The comma joins adding and counting into the one statement that the loop repeats, so the
        // id goes up after it has been used.
        while (list.GetTaskCount() < c.rows)
            list.AddTask(QStringLiteral("/tmp/%1.pdf").arg(next), next), ++next;
        SCOPED_TRACE(c.rows);
        EXPECT_EQ(list.GetScrollArea()->height(), c.area);
        EXPECT_EQ(list.height(), c.popup);
    }
    // On the way down the same formula takes over again below ten rows: nine give 252 + 80 = 332,
    // two give 56 + 10 = 66. Going from fourteen to eleven changes no height.
    const struct {
        int rows;
        int area;
        int popup;
    } shrinking[] = {{11, 370, 420}, {10, 370, 420}, {9, 332, 382}, {2, 66, 116}};
    // After growing to fourteen rows next is 15, so this is 14, the newest id; rows are then
    // removed from the newest to the oldest.
    uint last = next - 1;
    for (const auto& c : shrinking) {
        while (list.GetTaskCount() > c.rows)
            list.RemoveTask(last--);
        SCOPED_TRACE(c.rows);
        EXPECT_EQ(list.GetScrollArea()->height(), c.area);
        EXPECT_EQ(list.height(), c.popup);
    }
    // An id without a row is ignored.
    list.RemoveTask(12345);
    EXPECT_EQ(list.GetTaskCount(), 2);
}

// The extension decides the icon, whatever its case. Other kinds, a name without an extension and
// an empty path get no picture, and IconPath then returns just the folder.
TEST(DownloadWidgetTest, EachKindOfFileShowsItsIcon)
{
    const QString skins = UiDirectoryManager()->GetSkinsDirPath();
    const QString folder = skins + "/default/MainWindow/";
    // clang-format off
    const struct { const char* file; const char* icon; } cases[] = {
        {"/d/lesson.ppt", "ppt.png"},  {"/d/lesson.PPT", "ppt.png"},   {"/d/lesson.pptx", "ppt.png"},
        {"/d/notes.doc", "word.png"},  {"/d/notes.DocX", "word.png"},  {"/d/notes.wps", "word.png"},
        {"/d/book.pdf", "pdf.png"},    {"/d/photo.JPG", "image.png"},  {"/d/photo.png", "image.png"},
        {"/d/a.tar.gz", ""},           {"/d/sheet.xls", ""},           {"/d/sheet.xlsx", ""},
        {"/d/readme.txt", ""},         {"/d/noext", ""},               {"", ""},
    };
    // clang-format on
    DownloadItem row;
    // One row object goes through all the cases, so the step from photo.png to a.tar.gz also shows
    // that an earlier icon is cleared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(DownloadItem::IconPath(skins, c.file), folder + c.icon);
        row.SetFile(c.file);
        EXPECT_EQ(
            row.GetIconLabel()->styleSheet(),
            *c.icon ? QStringLiteral("QLabel{background-image:url(%1);}").arg(folder + c.icon) : QString());
        EXPECT_EQ(row.GetNameLabel()->text(), QFileInfo(c.file).fileName());
        // Qt draws nothing for a picture it cannot find, so a wrong name in the style sheet would
        // go unnoticed without this check.
        if (*c.icon) {
            EXPECT_TRUE(QFileInfo::exists(folder + c.icon));
        }
    }
}

TEST(DownloadWidgetTest, ProgressMovesOnlyTheRowsBarWithinZeroToHundred)
{
    DownloadWidget list;
    list.AddTask("/tmp/a.pdf", 1);
    list.AddTask("/tmp/b.pdf", 2);
    QProgressBar* first = list.GetItem(1)->GetProgressBar();
    QProgressBar* second = list.GetItem(2)->GetProgressBar();
    // The cases build on one another. A value outside 0 to 100 is dropped, not clamped: 101 after
    // 40 leaves 40, where clamping would show 100.
    const struct {
        int sent;
        int shown;
    } cases[] = {{0, 0}, {40, 40}, {101, 40}, {-1, 40}, {100, 100}, {1000, 100}};
    for (const auto& c : cases) {
        list.OnDownloadProgress(1, c.sent);
        EXPECT_EQ(first->value(), c.shown) << c.sent;
    }
    EXPECT_NE(second->value(), 100);
    list.OnDownloadProgress(77, 50);  // no row: nothing
    EXPECT_EQ(list.GetTaskCount(), 2);
    EXPECT_FALSE(first->isTextVisible());
    EXPECT_EQ(first->size(), QSize(238, 3));
}

TEST(DownloadWidgetTest, AnEndedRowOffersOpeningAndNoLongerCounts)
{
    DownloadWidget list;
    list.AddTask("/tmp/a.pdf", 1);
    list.AddTask("/tmp/b.pdf", 2);
    list.OnDownloadEnd(2);
    list.OnDownloadEnd(99);  // no row: nothing
    DownloadItem* ended = list.GetItem(2);
    EXPECT_TRUE(ended->IsFinished());
    EXPECT_TRUE(ended->GetOpenButton()->isVisibleTo(ended));
    EXPECT_TRUE(ended->GetOpenFolderButton()->isVisibleTo(ended));
    EXPECT_FALSE(ended->GetLowerRow()->isVisibleTo(ended));
    EXPECT_FALSE(list.GetItem(1)->IsFinished());
    // An ended download keeps its row, so the total stays at 2 while the number still running
    // drops to 1.
    EXPECT_EQ(list.GetTaskCount(), 2);
    EXPECT_EQ(list.GetDownloadingCount(), 1);

    // A row that ends without success shows no open buttons either.
    DownloadItem failed;
    failed.OnDownloadStart();
    failed.OnDownloadEnd();
    EXPECT_TRUE(failed.IsFinished());
    EXPECT_FALSE(failed.GetOpenButton()->isVisibleTo(&failed));
    EXPECT_FALSE(failed.GetLowerRow()->isVisibleTo(&failed));
}

// The list must already be without the row when SigCancelTask is raised, so that a receiver that
// asks the list sees the new state.
TEST(DownloadWidgetTest, CancelRemovesTheRowBeforeTellingAnyone)
{
    DownloadWidget list;
    list.AddTask("/tmp/a.pdf", 1);
    list.AddTask("/tmp/b.pdf", 2);
    list.AddTask("/tmp/c.pdf", 3);
    list.OnDownloadEnd(3);
    struct Seen {
        uint id;
        bool had_row;
        int rows;
        int running;
    };
    std::vector<Seen> seen;
    // Reads the list inside the handler, at the moment of the signal; reading it after the click
    // would not show the order.
    QObject::connect(&list, &DownloadWidget::SigCancelTask, [&](uint id) {
        seen.push_back({id, list.HasTask(id), list.GetTaskCount(), list.GetDownloadingCount()});
    });
    list.GetItem(2)->GetCancelButton()->click();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].id, 2u);
    EXPECT_FALSE(seen[0].had_row);
    EXPECT_EQ(seen[0].rows, 2);
    // Of the three rows c has ended and b was cancelled, which leaves a as the one still running.
    EXPECT_EQ(seen[0].running, 1);
    EXPECT_EQ(RowNames(list), QStringList({"c.pdf", "a.pdf"}));
    // The removed row is gone once the events have run; a late progress
    // for its id makes a new row.
    QApplication::processEvents();
    // Progress alone does not bring a removed row back.
    list.OnDownloadProgress(2, 10);
    EXPECT_FALSE(list.HasTask(2));
    // The id is free again after the cancel, so adding it makes a fresh row.
    list.AddTask("/tmp/b.pdf", 2);
    EXPECT_EQ(list.GetTaskCount(), 3);
}

// Opening a document hands its own address to the desktop. For anything that could run as a
// program the folder is handed over instead, so a click on a downloaded file does not start it.
TEST(DownloadWidgetTest, OpenOpensDocumentsAndShowsProgramsInTheirFolder)
{
    QTemporaryDir folder;
    const auto make = [&](const QString& name, bool executable) {
        const QString path = folder.filePath(name);
        QFile file(path);
        // EXPECT and not ASSERT, since ASSERT leaves with a plain return, which a lambda that
        // returns a path cannot do.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Programs start like scripts; documents like PDF files.
        file.write(executable || name.endsWith(".sh") ? "#!/bin/sh\necho hi\n" : "%PDF-1.4\n");
        file.close();
        // Used for the file named tool, which has no extension, so that the execute permission has
        // to be noticed. The others stay without it; script.PY also shows that the case of the
        // name does not matter.
        if (executable)
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    };
    const QUrl folder_url = QUrl::fromLocalFile(folder.path());
    const struct {
        QString path;
        bool opened_itself;
    } cases[] = {
        {make("lesson.pdf", false), true}, {make("课件 一.pdf", false), true},
        {make("run.sh", false), false},    {make("start.desktop", false), false},
        {make("setup.exe", false), false}, {make("tool", true), false},
        {make("script.PY", false), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Made anew for each case, so the indexes below start at zero, and made before the list,
        // so it outlives it.
        OpenedUrls opened;
        DownloadWidget list;
        list.AddTask(c.path, 1);
        list.OnDownloadEnd(1);
        list.GetItem(1)->GetOpenButton()->click();
        // Stops here if nothing was handed over, because the next line reads the first entry.
        ASSERT_EQ(opened.Urls().size(), 1);
        EXPECT_EQ(opened.Urls()[0], c.opened_itself ? QUrl::fromLocalFile(c.path) : folder_url);
        // Open folder never opens the file.
        list.GetItem(1)->GetOpenFolderButton()->click();
        ASSERT_EQ(opened.Urls().size(), 2);
        EXPECT_EQ(opened.Urls()[1], folder_url);
    }
}

TEST(DownloadWidgetTest, ShowsAtTheOwnersTopRightAndKeepsNamesOfAddresses)
{
    // The pop-up's right edge stays 12 pixels inside the owner's, and its top is 110 below the
    // owner's: 100 + 1069 - 355 - 12 = 802 and 50 + 110 = 160.
    EXPECT_EQ(DownloadWidget::PlaceBeside(QRect(100, 50, 1069, 605), 355),
              QPoint(100 + 1069 - 355 - 12, 160));
    QWidget owner;
    owner.setGeometry(200, 120, 900, 600);
    owner.show();
    DownloadWidget list(&owner);
    list.AddTask("/tmp/a.pdf", 1);
    list.show();
    // The same rule from the owner's own corner gives (533, 110). Mapping it to the screen keeps
    // the check right if the owner did not land exactly where it was asked to.
    EXPECT_EQ(list.pos(), owner.mapToGlobal(QPoint(900 - 355 - 12, 110)));

    list.SetTaskName("http://127.0.0.1/a.pdf", "第一课");
    // An empty address is not stored as a key, so asking for it below gives an empty name, as an
    // unknown address does.
    list.SetTaskName("", "nothing");
    EXPECT_EQ(list.GetTaskName("http://127.0.0.1/a.pdf"), "第一课");
    EXPECT_EQ(list.GetTaskName(""), "");
    EXPECT_EQ(list.GetTaskName("http://127.0.0.1/b.pdf"), "");
}

}  // namespace
}  // namespace velqo
