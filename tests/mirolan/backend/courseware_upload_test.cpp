// The courseware upload queue against devserver: what goes to which
// endpoint in which order, the size limit, failures, the state file and the
// shutdown.

#include "mirolan/backend/courseware_upload_manager.h"

#include "mirolan/backend/backend_server.h"

#include "tests/mirolan/backend/backend_test_support.h"
#include "tests/mirolan/backend/courseware_test_files.h"
#include "tests/support/test_environment.h"

#include "tools/devserver/seed_data.h"

#include "libbedrock/directory_manager.h"
#include "libbedrock/path_helpers.h"
#include "libcomms/role_type.h"
#include "libcomms/url_configurator.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velqo::test {
namespace {

QString EndpointPath(UrlConfigurator::Url key)
{
    // Reduced to the path, since the server's log is searched for paths without scheme and host.
    return QUrl(QString::fromStdString(UrlConfigurator::GetInstance()->GetUrl(key))).path();
}

// The uploads devserver kept of a kind, oldest first, as JSON objects.
std::vector<QJsonObject> Uploads(const std::string& kind)
{
    std::vector<QJsonObject> uploads;
    for (const std::string& body : Submissions(kind))
        uploads.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(body)).object());
    return uploads;
}

// The server's store holds the uploads of earlier tests as well, so a test picks out its own by
// the tag that starts their names.
std::vector<QJsonObject> UploadsNamed(const std::string& kind, const QString& prefix)
{
    std::vector<QJsonObject> named;
    for (const QJsonObject& upload : Uploads(kind)) {
        if (upload.value("originalName").toString().startsWith(prefix))
            named.push_back(upload);
    }
    return named;
}

const QString kPdfHead = "25504446";  // "%PDF"
const QString kZipHead = "504b0304";  // "PK\3\4"

// SigUploadCoursewareState as it reaches the test thread.
class StateRecorder {
public:
    StateRecorder() : context_(std::make_unique<QObject>())
    {
        // The context object brings signals from the queue's worker over to the test thread and
        // ends the connection when the recorder goes.
        QObject::connect(BackendServer::GetInstance(), &BackendServer::SigUploadCoursewareState,
                         context_.get(), [this](uint state, QString name) {
                             states.push_back({state, name});
                         });
    }
    std::vector<std::pair<uint, QString>> states;

private:
    std::unique_ptr<QObject> context_;
};

// devserver stopped (SIGSTOP) while it lives: uploads stall in the socket.
class PausedServer {
public:
    // A stopped process keeps its sockets open, so the client's sending blocks instead of failing
    // with a refused connection.
    PausedServer() { ::kill(static_cast<pid_t>(Server().Pid()), SIGSTOP); }
    // Runs on a failed ASSERT too; a server left stopped would hang the tests that follow.
    ~PausedServer() { ::kill(static_cast<pid_t>(Server().Pid()), SIGCONT); }
};

// Uploads go through the process-wide queue or one the test builds itself. Each test has its own
// folder for source files and its own name tag, as the server's log and store go on across tests.
class CoursewareUploadTest : public BackendTest {
protected:
    void SetUp() override
    {
        LogInAs(kRoleTeacher);
        name_ = QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        folder_ = TestEnvironment::MakeFolder(name_);
        // devserver keeps every upload of the binary: names of this run's own.
        tag_ = name_.left(8) + "-" + QUuid::createUuid().toString(QUuid::Id128).left(8);
        // The log's length at the start marks where this test's lines begin.
        log_mark_ = Server().Log().size();
    }

    void TearDown() override
    {
        // The queue may still be sending a follow-up when the test body ends, since first uploads
        // are answered before it. Waiting here keeps that work out of the next test.
        EXPECT_TRUE(WaitUntil([] { return !CoursewareUploadManager::GetInstance()->IsRunning(); }, 60000));
        BackendTest::TearDown();
    }

    QString File(const QString& name, const QByteArray& content)
    {
        const QString path = folder_ + "/" + name;
        EXPECT_TRUE(WriteFile(path, content));
        return path;
    }

    // A real presentation, so that the conversion succeeds. QFile::copy does not overwrite, so a
    // name can be used once per folder.
    QString Deck(const QString& name)
    {
        const QString path = folder_ + "/" + name;
        EXPECT_TRUE(QFile::copy(OfficeSample("slides.pptx"), path));
        return path;
    }

    // A sparse file of exactly size bytes.
    QString Sized(const QString& name, qint64 size)
    {
        QFile file(folder_ + "/" + name);
        // Nine bytes of PDF header are written, then resize stretches the file to its full length
        // without filling it. For a size below nine it would cut the header instead.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write("%PDF-1.4 ", 9) == 9 && file.resize(size));
        return file.fileName();
    }

    // Positions of the upload paths in the server's log since the test began.
    std::vector<QString> UploadPathsInOrder() const
    {
        // Starts at the mark taken in SetUp; the position stays valid as long as the log is just
        // appended to.
        const QString log = Server().Log().mid(log_mark_);
        const QString first = " " + EndpointPath(UrlConfigurator::req_upload_courseware_new) + " ";
        const QString follow = " " + EndpointPath(UrlConfigurator::req_upload_courseware_source_last) + " ";
        std::vector<QString> order;
        for (const QString& line : log.split('\n')) {
            // The blanks around both paths keep one endpoint from matching as the beginning of the
            // other.
            if (line.contains(first))
                order.push_back("new");
            else if (line.contains(follow))
                order.push_back("source_last");
        }
        return order;
    }

    // The folder of the process-wide queue, which tests share, unlike the folders given to queues
    // built in a test.
    static QString QueueFolder() { return CoursewareUploadManager::GetInstance()->GetTempDir(); }
    // This test's PDFs in the conversion folder, which other tests share.
    QStringList ConvertedPdfs() const
    {
        return QDir(QString::fromStdWString(CreateTempDirectory("mirolan")))
            .entryList({tag_ + "*.pdf"}, QDir::Files);
    }

    QString name_;
    // The first eight characters of the test's name, a hyphen and eight random hex digits, for
    // example "OfficeDe-1a2b3c4d".
    QString tag_;
    QString folder_;
    int log_mark_ = 0;
};

TEST_F(CoursewareUploadTest, OfficeDeckGoesUpAsPdfThenItsOriginalFollowsAfterTheQueue)
{
    Received<UploadCoursewareResponse> replies(&BackendServer::SigReqUploadCoursewareRet);
    int progress = 0;
    // Declared after the counter, so the connection is gone before the variable that its lambda
    // refers to.
    QObject context;
    QObject::connect(BackendServer::GetInstance(), &BackendServer::SigUploadProgress, &context,
                     [&](QString, qlonglong, qlonglong) { ++progress; });
    StateRecorder states;
    BackendServer* facade = BackendServer::GetInstance();
    const QString prefix = tag_;
    // Three quick calls: the two PDFs are queued while the deck converts.
    ASSERT_TRUE(facade->ReqUploadCourseware(Deck(prefix + " deck.pptx").toStdString(), true));
    // A PDF needs no conversion and has no separate original, hence the "0" for isOriginalFile
    // below.
    ASSERT_TRUE(facade->ReqUploadCourseware(File(prefix + "-a.pdf", "%PDF-1.4 a").toStdString(), true));
    ASSERT_TRUE(facade->ReqUploadCourseware(File(prefix + "-b.pdf", "%PDF-1.4 b").toStdString(), true));
    ASSERT_TRUE(replies.WaitFor(3, 60000));
    // The follow-up is looked up in the server's store, as the three replies waited for above
    // belong to the first uploads.
    ASSERT_TRUE(WaitUntil([&] { return UploadsNamed("courseware_source_last", prefix).size() == 1; }, 30000));
    // The worker has to be done before the queue's folder and state file are looked at, because it
    // tidies them up after the last transfer.
    ASSERT_TRUE(WaitUntil([] { return !CoursewareUploadManager::GetInstance()->IsRunning(); }, 10000));

    const auto firsts = UploadsNamed("courseware_new", prefix);
    ASSERT_EQ(3u, firsts.size());
    // The converted PDF goes up under the deck's own name: the name ends in .pptx while the head
    // of the content is that of a PDF.
    EXPECT_EQ(prefix + " deck.pptx", firsts[0].value("originalName").toString());
    EXPECT_EQ("1", firsts[0].value("isOriginalFile").toString());
    EXPECT_EQ(prefix + "-a.pdf", firsts[1].value("originalName").toString());
    EXPECT_EQ("0", firsts[1].value("isOriginalFile").toString());
    EXPECT_EQ(prefix + "-b.pdf", firsts[2].value("originalName").toString());
    EXPECT_EQ("0", firsts[2].value("isOriginalFile").toString());
    for (const QJsonObject& upload : firsts)
        EXPECT_EQ(kPdfHead, upload.value("head").toString());

    const auto follow_up = UploadsNamed("courseware_source_last", prefix)[0];
    ASSERT_FALSE(replies.All()[0].hasError) << replies.All()[0].message;
    // The uuid in the reply to the first upload is what ties the original to its courseware, so it
    // must come back unchanged in the follow-up.
    EXPECT_EQ(QString::fromStdString(replies.All()[0].data.coursewareUuid),
              follow_up.value("coursewareUuid").toString());
    EXPECT_EQ(prefix + " deck.pptx", follow_up.value("originalName").toString());
    // The second transfer carries the presentation itself, which is a ZIP archive.
    EXPECT_EQ(kZipHead, follow_up.value("head").toString());
    // The deck was queued first, yet its original goes last: waiting first uploads have precedence
    // over follow-ups.
    EXPECT_EQ((std::vector<QString>{"new", "new", "new", "source_last"}), UploadPathsInOrder());

    // Delivers state signals that are still queued, so that the count below is final.
    QCoreApplication::processEvents();
    ASSERT_EQ(3u, states.states.size());
    // Three states for four transfers: the follow-up reports none. A success comes with an empty
    // name.
    for (const auto& state : states.states)
        EXPECT_EQ(std::make_pair(1u, QString()), state);
    EXPECT_GT(progress, 0);
    // The PDF and the copy are gone; the state says nothing is pending.
    EXPECT_TRUE(ConvertedPdfs().isEmpty());
    EXPECT_EQ(QStringList{"buf.txt"}, QDir(QueueFolder()).entryList(QDir::Files));
    EXPECT_EQ(QByteArray(R"({"work_list":[],"buf_list":[]})"), ReadFile(QueueFolder() + "/buf.txt"));
}

TEST_F(CoursewareUploadTest, SizeLimitAndFilesThatAreNotThere)
{
    StateRecorder states;
    BackendServer* facade = BackendServer::GetInstance();
    // The empty path is refused, but the temp folder must exist afterwards, as the next line
    // checks.
    EXPECT_FALSE(facade->ReqUploadCourseware("", true));
    EXPECT_TRUE(QFileInfo(DirectoryManagerImpl().GetUserDataDirPath() + "/temp").isDir());
    EXPECT_FALSE(facade->ReqUploadCourseware((folder_ + "/missing.pdf").toStdString(), true));
    // A folder exists but is not a file, so existence alone does not let a path through.
    EXPECT_FALSE(facade->ReqUploadCourseware(folder_.toStdString(), true));

    // One byte more than 100 * 1024 * 1024 = 104857600. The refusal is reported from the call
    // itself, so the state is there without a wait.
    EXPECT_FALSE(facade->ReqUploadCourseware(Sized("big.pdf", 104857601).toStdString(), true));
    ASSERT_EQ(1u, states.states.size());
    EXPECT_EQ(std::make_pair(3u, QString("big.pdf")), states.states[0]);

    Received<UploadCoursewareResponse> replies(&BackendServer::SigReqUploadCoursewareRet);
    // Exactly the limit is still accepted. The long wait allows for the transfer of 100 MiB.
    EXPECT_TRUE(facade->ReqUploadCourseware(Sized(tag_ + "-exact.pdf", 104857600).toStdString(), true));
    ASSERT_TRUE(replies.WaitFor(1, 120000));
    EXPECT_FALSE(replies.Last().hasError) << replies.Last().message;
    const auto kept = UploadsNamed("courseware_new", tag_);
    ASSERT_EQ(1u, kept.size());
    EXPECT_EQ(104857600.0, kept[0].value("size").toDouble());
}

// Two ways to go wrong: a deck that cannot be converted is sent as it is, and an empty PDF is
// turned down with an error reply. Neither may leave a follow-up or a copy behind.
TEST_F(CoursewareUploadTest, FailedConversionAndRefusedUploadAreNotFollowedUp)
{
    Received<UploadCoursewareResponse> replies(&BackendServer::SigReqUploadCoursewareRet);
    StateRecorder states;
    BackendServer* facade = BackendServer::GetInstance();
    const QString prefix = tag_;
    // Starts with the ZIP signature but holds no presentation, so the conversion is tried and
    // fails.
    ASSERT_TRUE(facade->ReqUploadCourseware(
        File(prefix + "-broken.pptx", "PK\x03\x04 no presentation").toStdString(), true));
    ASSERT_TRUE(facade->ReqUploadCourseware(File(prefix + "-empty.pdf", QByteArray()).toStdString(), true));
    ASSERT_TRUE(replies.WaitFor(2, 60000));
    ASSERT_TRUE(WaitUntil([] { return !CoursewareUploadManager::GetInstance()->IsRunning(); }, 10000));

    EXPECT_FALSE(replies.All()[0].hasError);
    EXPECT_TRUE(replies.All()[1].hasError);
    const auto firsts = UploadsNamed("courseware_new", prefix);
    ASSERT_EQ(1u, firsts.size());
    // The original has already gone up in the first transfer, as the ZIP head shows, so it is
    // marked "0" and nothing is left to follow.
    EXPECT_EQ("0", firsts[0].value("isOriginalFile").toString());
    EXPECT_EQ(kZipHead, firsts[0].value("head").toString());
    EXPECT_TRUE(UploadsNamed("courseware_source_last", prefix).empty());
    QCoreApplication::processEvents();
    // State 1 belongs to the deck and state 2 to the refused PDF, in the order they were queued.
    ASSERT_EQ(2u, states.states.size());
    EXPECT_EQ(1u, states.states[0].first);
    EXPECT_EQ(2u, states.states[1].first);
    // No copy waits for a follow-up; the state file is there only when an
    // earlier test queued one.
    QStringList left = QDir(QueueFolder()).entryList(QDir::Files);
    left.removeAll("buf.txt");
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
}

// State files met at start: only follow-ups whose copies the queue made in
// its own folder are resumed.
class UploadStateFileTest : public CoursewareUploadTest {
protected:
    QString QueueFolderOfTest(const QByteArray& state)
    {
        const QString queue = TestEnvironment::MakeFolder(name_ + "-queue");
        EXPECT_TRUE(WriteFile(queue + "/buf.txt", state));
        return queue;
    }

    // Builds a state with one waiting first upload and one waiting follow-up. The paths go in
    // unescaped, so they must not contain quotes or backslashes. A buf_priority of 0 marks a
    // proper follow-up, 1 a first upload put in the wrong list.
    static QByteArray State(const QString& work_origin, const QString& buf_copy, int buf_priority = 0)
    {
        return QStringLiteral(
                   "{\"work_list\":[{\"origin_path\":\"%1\",\"temp_path\":\"\",\"file_id\":\"\","
                   "\"task_id\":1,\"priority\":1}],\"buf_list\":[{\"origin_path\":\"/home/t/Plan "
                   "A.pptx\",\"temp_path\":\"%2\",\"file_id\":\"%3\",\"task_id\":2,\"priority\":%4}]}")
            .arg(work_origin, buf_copy, SeedData::kCourseware)
            .arg(buf_priority)
            .toUtf8();
    }

    // A queue starts on its saved tasks by itself when it is built, so waiting for its worker to
    // end is enough.
    static void Finish(CoursewareUploadManager& queue)
    {
        EXPECT_TRUE(WaitUntil([&] { return !queue.IsRunning(); }, 30000));
    }
};

TEST_F(UploadStateFileTest, FollowUpWithItsCopyIsSentAndTheCopyRemoved)
{
    const QString queue_folder = TestEnvironment::MakeFolder(name_ + "-queue");
    const QString copy = queue_folder + "/{7A0C2B1E-0000-4000-8000-000000000001}.pptx";
    ASSERT_TRUE(QFile::copy(OfficeSample("slides.pptx"), copy));
    // The file really exists, so when it is not sent, that is not for want of the file.
    const QString pending = File("pending.pdf", "%PDF-1.4 pending");
    ASSERT_TRUE(WriteFile(queue_folder + "/buf.txt", State(pending, copy)));
    // The store may hold follow-ups of earlier tests, so the test compares with this count.
    const std::size_t before = Uploads("courseware_source_last").size();
    {
        // Built in a scope of its own, so that the queue is destroyed before its folder is
        // examined.
        CoursewareUploadManager queue(queue_folder);
        Finish(queue);
        EXPECT_EQ(0, queue.PendingSourceUploads());
    }
    const auto sent = Uploads("courseware_source_last");
    ASSERT_EQ(before + 1, sent.size());
    EXPECT_EQ(SeedData::kCourseware, sent.back().value("coursewareUuid").toString().toStdString());
    // The name comes from origin_path, "/home/t/Plan A.pptx", while the content is read from the
    // copy. The original file need not exist any more.
    EXPECT_EQ("Plan A.pptx", sent.back().value("originalName").toString());
    EXPECT_FALSE(QFileInfo::exists(copy));
    // The first upload pending at the end of the last run is not resumed.
    EXPECT_TRUE(UploadsNamed("courseware_new", "pending").empty());
    // The dropped first upload is gone from the saved state as well, so a later start does not
    // meet it again.
    EXPECT_EQ(QByteArray(R"({"work_list":[],"buf_list":[]})"), ReadFile(queue_folder + "/buf.txt"));
}

// The queue of an earlier run, kept beside the per-user root: its pending
// follow-up joins the one already in the new folder and both are sent;
// what else the earlier folder holds stays there. An earlier state that
// cannot be read moves nothing.
TEST_F(UploadStateFileTest, AnEarlierQueueFolderIsCarriedOverAndSent)
{
    const QString earlier = TestEnvironment::MakeFolder(name_ + "-earlier");
    const QString queue_folder = TestEnvironment::MakeFolder(name_ + "-queue");
    const QString old_copy = earlier + "/{7A0C2B1E-0000-4000-8000-000000000003}.pptx";
    const QString new_copy = queue_folder + "/{7A0C2B1E-0000-4000-8000-000000000004}.pptx";
    ASSERT_TRUE(QFile::copy(OfficeSample("slides.pptx"), old_copy));
    ASSERT_TRUE(QFile::copy(OfficeSample("slides.pptx"), new_copy));
    // A file the queue does not know, to show that the carry-over moves listed copies and not the
    // whole folder.
    ASSERT_TRUE(WriteFile(earlier + "/notes.txt", "not the queue's"));

    // JSON cut off in the middle: the call returns false, the copy stays where it is and no state
    // file appears in the new folder.
    ASSERT_TRUE(WriteFile(earlier + "/buf.txt", "{\"work_list\":["));
    EXPECT_FALSE(CoursewareUploadManager::CarryOver(earlier, queue_folder));
    EXPECT_TRUE(QFileInfo::exists(old_copy));
    EXPECT_FALSE(QFileInfo::exists(queue_folder + "/buf.txt"));

    // The copy's path in the state points into the earlier folder and has to be rewritten when the
    // file moves.
    ASSERT_TRUE(WriteFile(earlier + "/buf.txt", State("", old_copy)));
    ASSERT_TRUE(WriteFile(queue_folder + "/buf.txt", State("", new_copy)));
    ASSERT_TRUE(CoursewareUploadManager::CarryOver(earlier, queue_folder));
    EXPECT_FALSE(QFileInfo::exists(old_copy));
    EXPECT_FALSE(QFileInfo::exists(earlier + "/buf.txt"));
    EXPECT_EQ(QByteArray("not the queue's"), ReadFile(earlier + "/notes.txt"));
    const QString moved = queue_folder + "/" + QFileInfo(old_copy).fileName();
    const QByteArray state = ReadFile(queue_folder + "/buf.txt");
    // The follow-up already waiting in the new folder keeps its place and the carried one is put
    // after it.
    EXPECT_LT(state.indexOf(new_copy.toUtf8()), state.indexOf(moved.toUtf8())) << state.toStdString();
    // A path still pointing to the earlier folder would lie outside the queue's own folder, and
    // the queue would not resume it.
    EXPECT_FALSE(state.contains(earlier.toUtf8())) << state.toStdString();
    // A repeated call finds no earlier state and counts that as success, so it can be made at each
    // start.
    EXPECT_TRUE(CoursewareUploadManager::CarryOver(earlier, queue_folder)) << "nothing left to carry";

    const std::size_t before = Uploads("courseware_source_last").size();
    {
        CoursewareUploadManager queue(queue_folder);
        Finish(queue);
    }
    // Two more than before: the follow-up of the new folder and the one carried over.
    EXPECT_EQ(before + 2, Uploads("courseware_source_last").size());
    EXPECT_FALSE(QFileInfo::exists(moved));
    EXPECT_FALSE(QFileInfo::exists(new_copy));
}

TEST_F(UploadStateFileTest, RefusedStatesChangeNothing)
{
    const QString outside = File("outside.pptx", "a file of the user's own");
    const QString queue_folder = TestEnvironment::MakeFolder(name_ + "-queue");
    // The link lies in the queue's folder while its target does not, so comparing path prefixes
    // would not be enough to refuse it.
    const QString link = queue_folder + "/{link}.pptx";
    ASSERT_TRUE(QFile::link(outside, link));
    // Lies in the right folder and exists, so in its case the wrong priority is the sole reason
    // for dropping the task.
    const QString own_copy = queue_folder + "/{own}.pptx";
    ASSERT_TRUE(WriteFile(own_copy, "copy"));
    struct Case {
        const char* what;
        QByteArray state;
        // Whether the state can be read as a whole. Where it is true, the file loads and just the
        // unfit entry is dropped.
        bool read;
    };
    const Case cases[] = {
        {"not JSON", "{\"work_list\":[", false},
        {"a list missing", "{\"work_list\":[]}", false},
        {"copy outside the folder", State("", outside), true},
        {"relative way out",
         State("", queue_folder + "/../" + QFileInfo(folder_).fileName() + "/outside.pptx"), true},
        {"link to the outside", State("", link), true},
        {"follow-up of first-upload priority", State("", own_copy, 1), true},
        {"the state file itself", State("", queue_folder + "/buf.txt"), true},
    };
    const std::size_t before = Uploads("courseware_source_last").size();
    for (const Case& c : cases) {
        // Has to be in place before the queue is built, since the constructor reads the state and
        // writes the message.
        DebugLines debug;
        // Written anew for each case, because a queue may save its own state over the file.
        ASSERT_TRUE(WriteFile(queue_folder + "/buf.txt", c.state));
        CoursewareUploadManager queue(queue_folder);
        Finish(queue);
        EXPECT_EQ(0, queue.PendingSourceUploads()) << c.what;
        EXPECT_EQ(!c.read, debug.Saw("read last state failed")) << c.what;
        // Reads the file once more after the worker has ended: a state that could not be read at
        // first still cannot, so it was not replaced by an empty one.
        EXPECT_EQ(c.read, queue.LoadState()) << c.what;
    }
    EXPECT_EQ(before, Uploads("courseware_source_last").size());
    // Neither sent nor removed. Deleting the copy after a transfer must not reach a file that the
    // queue did not make.
    EXPECT_EQ(QByteArray("a file of the user's own"), ReadFile(outside));
    EXPECT_TRUE(QFileInfo::exists(own_copy));
}

TEST_F(UploadStateFileTest, ShutdownCutsTheUploadOffAndKeepsItsTask)
{
    const QString queue_folder = TestEnvironment::MakeFolder(name_ + "-queue");
    const QString copy = queue_folder + "/{7A0C2B1E-0000-4000-8000-000000000002}.pdf";
    {
        QFile big(copy);
        // 64 << 20 is 67108864 bytes, more than the socket buffers take up, so the transfer cannot
        // finish while the server is stopped.
        ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(64 << 20));
    }
    ASSERT_TRUE(WriteFile(queue_folder + "/buf.txt", State("", copy)));
    StateRecorder states;
    const std::size_t before = Uploads("courseware_source_last").size();
    {
        // Declared before the queue, so the server is stopped when the worker starts sending and
        // goes on after the queue has been destroyed.
        PausedServer paused;
        CoursewareUploadManager queue(queue_folder);
        // The count drops to zero when the worker takes the task off the list, which shows that
        // the upload is under way and not merely waiting.
        ASSERT_TRUE(WaitUntil([&] { return queue.PendingSourceUploads() == 0; }, 10000));
        const auto start = std::chrono::steady_clock::now();
        queue.Shutdown();
        // The stalled transfer has to be broken off; waiting for the stopped server would run past
        // the ten seconds.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        // After Shutdown no new worker can be started on this queue.
        EXPECT_FALSE(queue.StartWorker());
        EXPECT_FALSE(queue.IsRunning());
    }
    QCoreApplication::processEvents();
    // Being cut off is not a failed upload, so the user is told nothing.
    EXPECT_TRUE(states.states.empty());
    EXPECT_TRUE(QFileInfo::exists(copy));
    // The task had already left the list when the shutdown came, so it must have been put back for
    // the state file.
    const QByteArray saved = ReadFile(queue_folder + "/buf.txt");
    EXPECT_TRUE(saved.contains(copy.toUtf8())) << saved.toStdString();
    // The next start sends it.
    {
        // The server runs again at this point, because the scope above has ended.
        CoursewareUploadManager queue(queue_folder);
        Finish(queue);
    }
    EXPECT_EQ(before + 1, Uploads("courseware_source_last").size());
    EXPECT_FALSE(QFileInfo::exists(copy));
}

TEST(UploadQueueTest, FirstUploadsBeforeFollowUpsEachInArrivalOrder)
{
    const QString folder = TestEnvironment::MakeFolder("queue-order");
    CoursewareUploadManager queue(folder);
    // The worker started with the queue has to end first; otherwise it could take the tasks before
    // the loop below does.
    ASSERT_TRUE(WaitUntil([&] { return !queue.IsRunning(); }, 10000));
    // Queued while no worker runs: the order is the lists' alone.
    UploadTask follow_up;
    follow_up.origin_path = "f1";
    follow_up.priority = UploadTask::kSourceUpload;
    queue.PushTask(follow_up);
    // An empty path is refused and leaves no entry, as the order below has four names.
    EXPECT_FALSE(queue.AddTask("", 1));
    EXPECT_TRUE(queue.AddTask("a", 1));
    follow_up.origin_path = "f2";
    queue.PushTask(follow_up);
    EXPECT_TRUE(queue.AddTask("b", 1));
    std::vector<std::string> order;
    std::vector<int> ids;
    UploadTask task;
    // Takes the place of the worker and empties both lists. The call that finds nothing returns
    // false and marks the task with kNoTask.
    while (queue.TakeNextTask(task)) {
        order.push_back(task.origin_path);
        ids.push_back(task.task_id);
    }
    EXPECT_EQ(UploadTask::kNoTask, task.priority);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "f1", "f2"}), order);
    // Ids follow the order of queuing and not that of sending: "a" came before "b".
    EXPECT_LT(ids[0], ids[1]);
    // ids[2] belongs to "f1", which was queued before "a" but is taken after it.
    EXPECT_LT(ids[2], ids[0]);
}

TEST(UploadQueueTest, CopiesGetAUuidNameWithTheCompleteSuffix)
{
    const QString folder = TestEnvironment::MakeFolder("queue-copies");
    const QString source = folder + "/in/Lesson 1.final.pptx";
    ASSERT_TRUE(WriteFile(source, "deck"));
    // The folder does not exist yet; the copy below shows that the queue creates it.
    CoursewareUploadManager queue(folder + "/temp");
    QString copy = "unchanged";
    // A failed copy leaves the output argument as it was, so a caller must go by the return value.
    EXPECT_FALSE(queue.CopyToTemp(folder + "/in/missing.pptx", copy));
    EXPECT_EQ("unchanged", copy);
    ASSERT_TRUE(queue.CopyToTemp(source, copy));
    const QFileInfo info(copy);
    EXPECT_EQ(QFileInfo(folder + "/temp").absoluteFilePath(), info.absolutePath());
    EXPECT_TRUE(info.fileName().startsWith('{'));
    // The suffix counts from the first dot of the name: "Lesson 1.final.pptx" keeps ".final.pptx",
    // not just ".pptx".
    EXPECT_TRUE(info.fileName().endsWith("}.final.pptx"));
    EXPECT_TRUE(queue.IsInTempDir(copy));
    EXPECT_EQ(QByteArray("deck"), ReadFile(copy));
}

}  // namespace
}  // namespace velqo::test
