// A lesson's record file: uploaded to the backend (devserver) from the main
// window, deleted once stored, kept when the upload fails, named safely.
#include "mirolan/window/home_page_web_widget.h"
#include "mirolan/window/main_window.h"

#include "mirolan/backend/backend_server.h"
#include "mirolan/session/user_manager.h"

#include "libbedrock/path_helpers.h"

#include "tools/devserver/dev_store.h"
#include "tools/devserver/seed_data.h"

#include "tests/mirolan/window/window_test_support.h"
#include "tests/support/dev_server_process.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace velqo {
namespace {

using test::WaitUntil;

// Reads the server's database file directly. The store is opened anew on each call, and the tests
// compare counts from before and after, so records left by earlier tests do no harm.
size_t StoredRecordFiles()
{
    DevStore store;
    store.Open((test::DevServerEnvironment::Server().DataFolder() + "/devserver.sqlite").toStdString());
    return store.SubmissionBodies("record_file").size();
}

// Signs in as a teacher, enters a course and puts a file where the window will look for the
// lesson's record. The order is fixed: entering the course supplies the channel id, and the file's
// path is made from that id.
class RecordFile : public test::WindowTest {
protected:
    void SetUp() override
    {
        test::WindowTest::SetUp();
        BackendServer* facade = BackendServer::GetInstance();
        QSignalSpy login(facade, &BackendServer::SigReqLoginRet);
        facade->ReqLogin(SeedData::AccountOf(0).account, SeedData::AccountOf(0).password, false);
        // Checked without waiting, so the answer must have been signalled before ReqLogin()
        // returned. The same goes for entering the course below.
        ASSERT_EQ(login.count(), 1);
        QSignalSpy entered(facade, &BackendServer::SigReqEnterCourseRoomRet);
        facade->ReqEnterCourseRoom(SeedData::kUpcomingCourse, 0, false);
        ASSERT_EQ(entered.count(), 1);
        ClassRoomModuleInfo classroom;
        UserManager::GetInstance()->GetClassRoomModuleInfo(classroom);
        ASSERT_FALSE(classroom.commChannelId_.empty());
        path_ = MainWindow::RecordFilePath(classroom.commChannelId_);
        // Closed when SetUp ends, which writes out the bytes before a test asks for the upload.
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("board messages of the lesson");
        window_.InitializeWindow();
    }

    void TearDown() override
    {
        // Does nothing but return false when the upload has already deleted the file; it is needed
        // for the tests in which the file stays.
        QFile::remove(path_);
        test::WindowTest::TearDown();
    }

    // Asks for the upload as the home page does; waits for its result.
    void Upload()
    {
        emit window_.findChild<HomePageWebWidget*>()->sigUploadRecordFile();
        // The window refuses to close while it uploads, and this serves as the sign of a running
        // upload. Were it not set at once, the wait below would end before the upload had begun.
        EXPECT_FALSE(window_.IsClosingAllowed());
        ASSERT_TRUE(WaitUntil([this] { return window_.IsClosingAllowed(); }, 20000));
    }

    QString path_;
    MainWindow window_;
};

TEST_F(RecordFile, AStoredFileIsDeleted)
{
    const size_t before = StoredRecordFiles();
    Upload();
    EXPECT_FALSE(QFile::exists(path_));
    EXPECT_EQ(StoredRecordFiles(), before + 1);
}

TEST_F(RecordFile, ARefusedUploadKeepsTheFile)
{
    // Not a course of the teacher's: the backend refuses the file.
    UserManager::GetInstance()->SetCourseUuid("not-a-course-of-this-teacher");
    const size_t before = StoredRecordFiles();
    Upload();
    EXPECT_TRUE(QFile::exists(path_));
    EXPECT_EQ(StoredRecordFiles(), before);
}

// The result arrives although this window has started no upload, so it must neither touch the file
// nor change whether closing is allowed.
TEST_F(RecordFile, AResultOfSomeoneElsesUploadDeletesNothing)
{
    window_.OnUploadRecordFileState(false);
    EXPECT_TRUE(QFile::exists(path_));
    EXPECT_TRUE(window_.IsClosingAllowed());
}

TEST(RecordFilePath, TheChannelIdNamesOneFileInTheDaysRecordFolder)
{
    const QString folder = QString::fromStdWString(GetRecordFileDirectory());
    EXPECT_EQ(MainWindow::RecordFilePath("7f3a-channel"), folder + "/7f3a-channel.db");
    // Ids with separators, dots, a drive or no characters at all must still give a file directly
    // in the folder, not above or below it.
    for (const char* id : {"../../escape", "a/b", "..", "", "c:\\x", "/etc/passwd"}) {
        const QFileInfo file(MainWindow::RecordFilePath(id));
        EXPECT_EQ(file.absolutePath(), QDir(folder).absolutePath()) << id;
        EXPECT_TRUE(file.fileName().endsWith(".db")) << id;
        // The suffix ".db" is three characters long, so more than three means that something
        // stands before it, even for the empty id.
        EXPECT_GT(file.fileName().size(), 3) << id;
    }
}

}  // namespace
}  // namespace velqo
