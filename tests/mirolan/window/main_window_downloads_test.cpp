// The main window between the home page's downloads and the download list:
// the name the save dialog proposes, real downloads of the page's web view
// into the list, a cancelled dialog, cancelling from a row, the counts the
// page hears, and the list kept beside the window.
#include "mirolan/window/download_item.h"
#include "mirolan/window/download_save_name.h"
#include "mirolan/window/download_widget.h"
#include "mirolan/window/home_page_web_widget.h"
#include "mirolan/window/main_window.h"

#include "mirolan/session/user_manager.h"

#include "tests/mirolan/window/window_test_support.h"
#include "tests/support/http_stub.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velqo {
namespace {

using test::ScopedModalAnswerer;
using test::WaitUntil;

// Makes an empty file, which is enough for a name to count as taken. A failed assertion leaves
// this function alone; the calling test goes on.
void Touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// A name is cleaned in two steps. Slashes and backslashes become underscores, then leading dots
// go: "../../etc/passwd" turns into ".._.._etc_passwd", then "_.._etc_passwd", and gets the suffix
// ".pdf". A name with nothing left, such as "..", gives way to the download's own name.
TEST(DownloadSaveNameTest, ProposesTheCoursewareNameInTheLastFolder)
{
    QTemporaryDir taken;
    Touch(taken.filePath("a.pdf"));
    Touch(taken.filePath("twice.pdf"));
    Touch(taken.filePath("twice(1).pdf"));
    Touch(taken.filePath("第一课.pdf"));
    Touch(taken.filePath("noext"));
    // Ends in a slash, so the same text serves as the remembered folder and as the start of the
    // expected path.
    const QString in = taken.path() + "/";
    // clang-format off
    const struct {
        // The suffix is everything after the first dot of the name, so "a.tar.gz" filters on
        // "tar.gz". It is compared without regard to case: "第一课.PDF" gets no second ".pdf". The
        // "(1)" is not counted up: with "twice(1).pdf" also taken, the proposal is still
        // "twice(1).pdf".
        const char* suggested; const char* courseware; QString folder; QString path; const char* filter;
    } cases[] = {
        // The first download of a process: the bare name.
        {"a.pdf",        "",                 "", "a.pdf",                  "(*.pdf)"},
        {"a.tar.gz",     "",                 "", "a.tar.gz",               "(*.tar.gz)"},
        // A known courseware gives its name, with the download's suffix.
        {"x9f3.pdf",     "第一课",            "", "第一课.pdf",              "(*.pdf)"},
        {"x9f3.pdf",     "第一课.PDF",        "", "第一课.PDF",              "(*.pdf)"},
        // Names from outside never name another folder.
        {"x.pdf",        "../../etc/passwd", "", "_.._etc_passwd.pdf",     "(*.pdf)"},
        {"x.pdf",        "a\\b.pdf",         "", "a_b.pdf",                "(*.pdf)"},
        {"x.pdf",        "..",               "", "x.pdf",                  "(*.pdf)"},
        {"x.pdf",        "  ",               "", "x.pdf",                  "(*.pdf)"},
        {"../up.pdf",    "",                 "", "_up.pdf",                "(*.pdf)"},
        {".hidden.pdf",  "",                 "", "hidden.pdf",             "(*.pdf)"},
        {"noext",        "",                 "", "noext",                  "(*)"},
        // In the remembered folder, a taken name gets one "(1)".
        {"a.pdf",        "",                 in, in + "a(1).pdf",         "(*.pdf)"},
        {"b.pdf",        "",                 in, in + "b.pdf",            "(*.pdf)"},
        {"twice.pdf",    "",                 in, in + "twice(1).pdf",     "(*.pdf)"},
        {"x.pdf",        "第一课",            in, in + "第一课(1).pdf",      "(*.pdf)"},
        {"noext",        "",                 in, in + "noext(1)",         "(*)"},
        {"../a.pdf",     "",                 in, in + "_a.pdf",           "(*.pdf)"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Names the case in each failure, since the cases share the two checks below.
        SCOPED_TRACE(std::string(c.suggested) + " / " + c.courseware + " / " + c.folder.toStdString());
        const SaveProposal proposal = ProposeSaveFile(c.suggested, QString::fromUtf8(c.courseware), c.folder);
        EXPECT_EQ(proposal.path, c.path);
        EXPECT_EQ(proposal.filter, c.filter);
    }
}

// What the save dialog showed and how it was answered.
struct SaveDialogSeen {
    // Copies of what the dialog showed, because the dialog itself is gone by the time a test
    // looks.
    QString title;
    QStringList filters;
    QString proposed;
    bool save_mode = false;
};

// Answers every save dialog: with a path, or cancelled when it is empty.
class SaveDialogAnswers {
public:
    // The callback holds a pointer to this object, so the object has to stay where it was built.
    // It must also exist before the download starts, or the dialog would wait for a user.
    explicit SaveDialogAnswers(std::function<QString(const SaveDialogSeen&)> choose)
        : answerer_([this, choose](QObject* object) {
              auto* dialog = qobject_cast<QFileDialog*>(object);
              // Other modal dialogs are ended with 0, which is the value of Rejected, and leave no
              // entry.
              if (!dialog)
                  return 0;
              SaveDialogSeen seen;
              seen.title = dialog->windowTitle();
              seen.filters = dialog->nameFilters();
              seen.proposed = dialog->selectedFiles().value(0);
              seen.save_mode = dialog->acceptMode() == QFileDialog::AcceptSave;
              // Noted before the answer is chosen, so a cancelled dialog is counted too.
              seen_.push_back(seen);
              const QString chosen = choose(seen);
              if (chosen.isEmpty())
                  return static_cast<int>(QDialog::Rejected);
              // The path has to be selected before the dialog is accepted, as the main window
              // reads it from there.
              dialog->selectFile(chosen);
              return static_cast<int>(QDialog::Accepted);
          })
    {
    }
    const std::vector<SaveDialogSeen>& Seen() const { return seen_; }

private:
    // Declared before answerer_, so it is built first and destroyed last; the callback has a live
    // list to write to for as long as it can be called.
    std::vector<SaveDialogSeen> seen_;
    ScopedModalAnswerer answerer_;
};

class MainWindowDownloadsTest : public test::WindowTest {
protected:
    void SetUp() override
    {
        test::WindowTest::SetUp();
        // The remembered folder outlasts a window. Without this reset a folder from an earlier
        // test would change the proposed path.
        SetRememberedSaveFolder(QString());
        window_.InitializeWindow();
        // The list and the page are fetched after InitializeWindow, so the tests work with the
        // ones this window uses.
        list_ = window_.GetDownloadWidget();
        page_ = window_.CreateHomePageWidget();
    }
    void TearDown() override
    {
        SetRememberedSaveFolder(QString());
        test::WindowTest::TearDown();
    }

    // Makes the stub's file a known courseware of the session.
    void KnowCourseware(const QString& url, const std::string& name)
    {
        // The name is found through the address: a download gets it when its URL equals
        // coursewareUrl, so the test has to load exactly the URL passed in here.
        CoursewareListResponse reply;
        Courseware courseware;
        courseware.coursewareUuid = "cw-1";
        courseware.coursewareUrl = url.toStdString();
        courseware.coursewareName = name;
        reply.data.push_back(courseware);
        UserManager::GetInstance()->SetCoursewareList(reply);
    }

    // The attachment header makes the browser download the reply; without it a PDF could be shown
    // in the view and no dialog would come.
    static test::HttpReply Attachment(const QByteArray& body, const QByteArray& name)
    {
        test::HttpReply reply;
        reply.body = body;
        reply.headers = {{"Content-Type", "application/pdf"},
                         {"Content-Disposition", "attachment; filename=\"" + name + "\""}};
        return reply;
    }

    MainWindow window_;
    DownloadWidget* list_ = nullptr;
    HomePageWebWidget* page_ = nullptr;
    QTemporaryDir folder_;
    test::HttpStub stub_;
};

TEST_F(MainWindowDownloadsTest, ADownloadIsSavedWhereTheUserChoseAndListed)
{
    const QByteArray body(200 * 1024, 'p');
    stub_.On("/files/x9f3.pdf", Attachment(body, "x9f3.pdf"));
    const QString url = stub_.Url("/files/x9f3.pdf");
    KnowCourseware(url, "第一课");
    const QString target = folder_.filePath("第一课.pdf");
    int asked = 0;
    // The first dialog saves to the target and any later one is cancelled, so a single object
    // serves both downloads of this test.
    SaveDialogAnswers answers([&](const SaveDialogSeen&) { return ++asked == 1 ? target : QString(); });
    QSignalSpy counts(&window_, &MainWindow::SigDownloadTaskCount);

    // Loading the address in the page's own view starts a real download, with the dialog, the list
    // and the counts all behind it.
    page_->load(url);
    ASSERT_TRUE(
        WaitUntil([&] { return list_->GetTaskCount() == 1 && list_->GetDownloadingCount() == 0; }, 20000));
    // An assertion, because the entry is read by index next. The reference below points into a
    // vector that grows with the second dialog, so it is used before the second load.
    ASSERT_EQ(answers.Seen().size(), 1u);
    const SaveDialogSeen& seen = answers.Seen()[0];
    EXPECT_EQ(seen.title, "保存为");
    EXPECT_EQ(seen.filters, QStringList({"(*.pdf)"}));
    // Just the file name is compared: with no folder remembered, the dialog adds its own current
    // folder.
    EXPECT_EQ(QFileInfo(seen.proposed).fileName(), "第一课.pdf");
    EXPECT_TRUE(seen.save_mode);

    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Compares every byte, so a file that was cut short or left partly written fails.
    EXPECT_EQ(saved.readAll(), body);
    EXPECT_EQ(RememberedSaveFolder(), QFileInfo(target).absolutePath());
    // value(0) gives a null pointer for an empty list, which the next line turns into a plain
    // failure.
    DownloadItem* row = list_->GetRows().value(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetNameLabel()->text(), "第一课.pdf");
    EXPECT_TRUE(row->IsFinished());
    EXPECT_EQ(row->GetProgressBar()->value(), 100);
    // Counted when the row came (1 running of 1) and when it ended (0 of 1).
    ASSERT_GE(counts.size(), 2);
    EXPECT_EQ(counts.first(), QVariantList({1, 1}));
    EXPECT_EQ(counts.last(), QVariantList({0, 1}));

    // The next download of it proposes "(1)" in the same folder; cancelling
    // the dialog cancels the download.
    page_->load(url);
    ASSERT_TRUE(WaitUntil([&] { return answers.Seen().size() == 2; }, 20000));
    // The folder now comes from the first save, and the name is taken by the file saved there.
    EXPECT_EQ(answers.Seen()[1].proposed, folder_.filePath("第一课(1).pdf"));
}

TEST_F(MainWindowDownloadsTest, ACancelledSaveDialogCancelsTheDownload)
{
    // The browser may begin to fetch the body while the dialog is open, so there is real data that
    // must not turn up anywhere.
    stub_.On("/files/a.pdf", Attachment(QByteArray(4096, 'a'), "a.pdf"));
    SaveDialogAnswers answers([](const SaveDialogSeen&) { return QString(); });
    QSignalSpy ends(page_, &QCefViewWidget::SigDownloadTaskEnd);
    QSignalSpy progress(page_, &QCefViewWidget::SigDownloadProgress);
    page_->load(stub_.Url("/files/a.pdf"));
    ASSERT_TRUE(WaitUntil([&] { return answers.Seen().size() == 1; }, 20000));
    // Give a wrongly continued download the time to show itself.
    WaitUntil([] { return false; }, 500);
    // A cancelled dialog leaves no trace: no row, no progress, no end signal, no remembered folder
    // and no file.
    EXPECT_EQ(list_->GetTaskCount(), 0);
    EXPECT_EQ(progress.size(), 0);
    EXPECT_EQ(ends.size(), 0);
    EXPECT_TRUE(RememberedSaveFolder().isEmpty());
    EXPECT_TRUE(QDir(folder_.path()).isEmpty());
}

TEST_F(MainWindowDownloadsTest, CancellingARowStopsItsDownloadAndTellsThePage)
{
    // Sent in pieces with pauses, so the download is still running when the row appears and is
    // cancelled.
    test::HttpReply slow = Attachment(QByteArray(7 * 400, 's'), "slow.pdf");
    slow.chunked = true;
    slow.chunk_pause_ms = 25;
    stub_.On("/files/slow.pdf", slow);
    const QString target = folder_.filePath("slow.pdf");
    SaveDialogAnswers answers([&](const SaveDialogSeen&) { return target; });
    QSignalSpy counts(&window_, &MainWindow::SigDownloadTaskCount);
    QSignalSpy ends(page_, &QCefViewWidget::SigDownloadTaskEnd);
    page_->load(stub_.Url("/files/slow.pdf"));
    ASSERT_TRUE(WaitUntil([&] { return list_->GetTaskCount() == 1; }, 20000));
    EXPECT_EQ(counts.last(), QVariantList({1, 1}));

    list_->GetRows().value(0)->GetCancelButton()->click();
    // The row goes during the click, without waiting for the browser to confirm. The counts drop
    // to 0 of 0 in the same step, so the page hears of it at once.
    EXPECT_EQ(list_->GetTaskCount(), 0);
    EXPECT_EQ(counts.last(), QVariantList({0, 0}));
    // The web view stops the download: it ends well before the server would
    // have sent everything, and no row comes back.
    ASSERT_TRUE(WaitUntil([&] { return ends.size() == 1; }, 5000));
    // The end reported by the browser arrives after the row has gone; it must neither bring the
    // row back nor change the counts.
    EXPECT_EQ(list_->GetTaskCount(), 0);
    EXPECT_EQ(counts.last(), QVariantList({0, 0}));
}

TEST_F(MainWindowDownloadsTest, TheListShowsOnlyWithRowsAndFollowsTheWindow)
{
    window_.move(40, 30);
    window_.show();
    // Asking to show an empty list does nothing, so the window beside the main one does not appear
    // without content.
    window_.OnShowDownloadList(true);
    EXPECT_FALSE(list_->isVisible());

    window_.OnDownloadProgress("", 100, 10, 10, 0, 5);  // no path: no row
    EXPECT_EQ(list_->GetTaskCount(), 0);
    // Created after the call without a path, so it sees what the two real calls below send.
    QSignalSpy counts(&window_, &MainWindow::SigDownloadTaskCount);
    // The last argument is the id of the download. Both calls carry 5, so the second updates the
    // row of the first; GetItem and OnDownloadTaskEnd find the row by the same number.
    window_.OnDownloadProgress(folder_.filePath("a.pdf"), 100, 10, 10, 0, 5);
    window_.OnDownloadProgress(folder_.filePath("a.pdf"), 100, 50, 50, 0, 5);
    EXPECT_EQ(list_->GetTaskCount(), 1);
    EXPECT_EQ(list_->GetItem(5)->GetProgressBar()->value(), 50);
    EXPECT_EQ(counts.size(), 1) << "counted when the row came only";

    window_.OnShowDownloadList(true);
    EXPECT_TRUE(list_->isVisible());
    // Worked out anew on each call, so it follows the window: the list's right edge lies 12 pixels
    // inside the window's right edge, and its top 110 pixels below the window's top.
    const auto beside = [&] {
        const QRect frame = window_.geometry();
        return QPoint(frame.x() + frame.width() - list_->width() - 12, frame.y() + 110);
    };
    EXPECT_EQ(list_->pos(), beside());
    window_.move(140, 80);
    // The move may be reported by the window system later, so the new position is waited for.
    ASSERT_TRUE(WaitUntil([&] { return list_->pos() == beside(); }, 2000));

    window_.OnShowDownloadList(false);
    EXPECT_FALSE(list_->isVisible());

    // The page asks for the counts; the page's announced name is kept.
    emit page_->SigReqDownloadInfo();
    // The answer to the page's request repeats the current counts, though no row has changed since
    // the last ones.
    EXPECT_EQ(counts.last(), QVariantList({1, 1}));
    window_.OnDownloadTaskEnd(5);
    // A finished row stays in the list: the running number falls to 0 while the total stays at 1.
    EXPECT_EQ(counts.last(), QVariantList({0, 1}));
    emit page_->SigStartNewDownloadTask("http://127.0.0.1/x.pdf", "第二课");
    // The name is kept under its address before any download of it has begun, so there is no row
    // for it yet.
    EXPECT_EQ(list_->GetTaskName("http://127.0.0.1/x.pdf"), "第二课");
}

}  // namespace
}  // namespace velqo
