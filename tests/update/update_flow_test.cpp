// The updater's flow through its presenter, against a loopback update
// server and a stand-in client process of its own.
#include "libbedrock/install_journal.h"
#include "libbedrock/url_scrambler.h"
#include "libuiparts/image_push_button.h"
#include "tests/libuiparts/message_answers.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"
#include "tests/update/update_fixture.h"
#include "update/update_flags.h"
#include "update/update_model.h"
#include "update/update_presenter.h"
#include "update/update_windows.h"
#include "update/updater_settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QJsonArray>
#include <QLabel>
#include <QMutex>
#include <QProgressBar>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velqo::test {
namespace {

// Records what reaches the presenter's slots, then lets the presenter act.
class RecordingPresenter : public UpdatePresenter {
public:
    // Empty until a version check has succeeded. A test that repeats the check resets it first, so
    // that the next result can be told from the last.
    std::optional<VersionUpdateInfo> info;
    int network_failures = 0;
    std::vector<std::pair<ulong, ulong>> progress;
    std::optional<bool> finished;

    void OnVersionInfo(VersionUpdateInfo version) override
    {
        info = version;
        UpdatePresenter::OnVersionInfo(version);
    }
    void OnNetworkConnectionFailed() override
    {
        ++network_failures;
        UpdatePresenter::OnNetworkConnectionFailed();
    }
    void OnDownloadProgress(ulong done, ulong total) override
    {
        progress.emplace_back(done, total);
        UpdatePresenter::OnDownloadProgress(done, total);
    }
    void OnDownloadFinish(bool result) override
    {
        UpdatePresenter::OnDownloadFinish(result);
        // Set after the presenter has acted, so a test that has seen finished can look at the
        // result page at once.
        finished = result;
    }
    // Holds only for the paged window that Initialize creates. Tests using StartStandAlone must
    // work with the pointer it returns.
    UpdateMainWindowEx* Window() { return static_cast<UpdateMainWindowEx*>(GetView()); }
};

// Counts close events of the view (closing it ends the program).
class CloseCounter : public QObject {
public:
    int closes = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            ++closes;
        // False passes the event on, so the view still closes as usual.
        return false;
    }
};

class UpdateFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The number goes up with each SetUp, so a test that sets up repeatedly gets a new folder
        // every time. The program folder lies inside work_, which lets Outside notice anything
        // written next to it.
        work_ = TestEnvironment::MakeFolder(QStringLiteral("flow-%1").arg(++round_));
        folder_ = std::make_unique<ProgramFolder>(QStringLiteral("flow-%1/program").arg(round_));
        folder_->WriteUpdateCfg(server_.Server());
        WriteBytes(folder_->File("libbedrock.so"), "old library", 0755);
        WriteBytes(folder_->File("skins/default/a.png"), "old picture");
        WriteBytes(folder_->File("html/x.html"), "same page");
        client_ = folder_->StartClient("2.0.0.0");
        server_.SetDescription("2.1.0.0", "1.更快|2.更稳");
        // html/x.html has the same bytes as the installed page, so its digest matches and it must
        // not be fetched.
        server_.Publish({{"mirolan", "new client", 0755},
                         {"libbedrock.so", "new library", 0755},
                         {"skins/default/a.png", "new picture"},
                         {"html/x.html", "same page"}});
    }
    void TearDown() override
    {
        // The presenter goes first, because its worker may still be using the folder and the
        // settings. The folder goes last: its destructor kills the clients and resets the
        // settings.
        presenter_.reset();
        GetUpdateFlags() = UpdateFlags();
        folder_.reset();
    }

    void Start(bool silent = false, bool startup = false)
    {
        UpdateFlags& flags = GetUpdateFlags();
        // The flags are process-wide and must be in place before the presenter is made; their
        // order is update, silent, startup.
        flags = UpdateFlags{true, silent, startup};
        presenter_ = std::make_unique<RecordingPresenter>();
        // Initialize also starts the version check. Its result is delivered through the event
        // loop, which does not run before Start returns, so the close counter is in place before
        // the result can close the view.
        ASSERT_TRUE(presenter_->Initialize());
        presenter_->GetView()->installEventFilter(&closes_);
        // As the program's main does.
        if (!silent && !startup)
            presenter_->GetView()->show();
    }
    // The presenter with the one-page window instead of the paged one,
    // shown, its check started.
    UpdateMainWindow* StartStandAlone()
    {
        // Does by hand what Initialize does for the paged window: view, presenter and model are
        // joined first and the check is started last, when its result has somewhere to go.
        GetUpdateFlags() = UpdateFlags{true, false, false};
        presenter_ = std::make_unique<RecordingPresenter>();
        auto* window = new UpdateMainWindow();
        window->SetPresenter(presenter_.get());
        presenter_->SetView(window);
        presenter_->SetModel(new UpdateModel());
        window->InitializeWindow();
        window->show();
        presenter_->StartVersionCheck();
        return window;
    }
    // True for either outcome, so a test that needs a version must look at info as well. It is of
    // no use after a failed check: network_failures stays above 0 and the wait would end at once.
    // Tests that retry wait for info instead.
    bool WaitChecked()
    {
        return WaitUntil([this] { return presenter_->info || presenter_->network_failures > 0; }, 20000);
    }
    bool WaitFinished()
    {
        return WaitUntil([this] { return presenter_->finished.has_value(); }, 30000);
    }
    // Everything outside the program folder, and inside it.
    QMap<QString, QByteArray> Outside() const
    {
        QMap<QString, QByteArray> all = Snapshot(work_);
        // keys() returns a copy, so entries can be removed during the loop. The slash in the
        // second test spares a neighbour whose name only begins with "program".
        for (const QString& key : all.keys()) {
            if (key == "program" || key.startsWith("program/"))
                all.remove(key);
        }
        return all;
    }
    // Lists what an update may leave behind: files set aside as ".old", the downloads folder and
    // the install journal. It must be empty after a finished or abandoned update.
    QStringList Leftovers() const
    {
        QStringList found;
        for (const QString& path : Snapshot(folder_->Path()).keys()) {
            if (path.endsWith(".old") || path.startsWith("downloads") || path == kInstallJournalName)
                found << path;
        }
        return found;
    }

    UpdateServer server_;
    QString work_;
    std::unique_ptr<ProgramFolder> folder_;
    qint64 client_ = 0;
    std::unique_ptr<RecordingPresenter> presenter_;
    CloseCounter closes_;
    static int round_;
};

int UpdateFlowTest::round_ = 0;

TEST_F(UpdateFlowTest, ThreeChangedFilesAreDownloadedVerifiedAndInstalled)
{
    Start();
    ASSERT_TRUE(WaitChecked());
    ASSERT_TRUE(presenter_->info);
    // State 0 means that the server has a newer version; an equal one gives 1.
    EXPECT_EQ(presenter_->info->state, 0);
    EXPECT_EQ(presenter_->Window()->CurrentPage(), UpdateMainWindowEx::kNewVersionPage);
    // The check alone must leave the client running; it is ended in the course of the download.
    EXPECT_TRUE(folder_->ClientRunning(client_));

    presenter_->Window()->UpdateButton()->click();
    EXPECT_EQ(presenter_->Window()->CurrentPage(), UpdateMainWindowEx::kDownloadingPage);
    ASSERT_TRUE(WaitFinished());
    EXPECT_TRUE(*presenter_->finished);
    // Progress counts files, not bytes, and the total covers only those that differ: three here,
    // without the unchanged page.
    EXPECT_EQ(presenter_->progress, (std::vector<std::pair<ulong, ulong>>{{1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(presenter_->Window()->StatusLabel()->text(), "正在下载文件..., 已完成 100%, 请稍等!");
    EXPECT_EQ(presenter_->Window()->CurrentPage(), UpdateMainWindowEx::kSucceededPage);
    EXPECT_TRUE(WaitUntil([this] { return !folder_->ClientRunning(client_); })) << "the client was not ended";

    EXPECT_EQ(ReadBytes(folder_->File("mirolan")), "new client");
    // The mask picks the execute bits of owner, group and others; the other mode bits are left
    // open.
    EXPECT_EQ(ModeOf(folder_->File("mirolan")) & 0111, 0111) << "the client is no longer executable";
    EXPECT_EQ(ReadBytes(folder_->File("libbedrock.so")), "new library");
    EXPECT_EQ(ReadBytes(folder_->File("skins/default/a.png")), "new picture");
    EXPECT_EQ(ReadBytes(folder_->File("html/x.html")), "same page");
    EXPECT_EQ(Leftovers(), QStringList());
    // Only the three changed files were fetched.
    int archives = 0;
    for (const CapturedRequest& request : server_.Stub().Requests())
        archives += request.path.startsWith("/files/") ? 1 : 0;
    EXPECT_EQ(archives, 3);
    EXPECT_EQ(closes_.closes, 0);
}

TEST_F(UpdateFlowTest, NothingChangedIsASuccessWithoutDownloads)
{
    // This manifest replaces the one from SetUp. Both files match what is installed, and files it
    // does not list, such as mirolan, are neither fetched nor reported.
    server_.Publish({{"libbedrock.so", "old library", 0755}, {"html/x.html", "same page"}});
    Start();
    ASSERT_TRUE(WaitChecked());
    ASSERT_TRUE(presenter_->StartDownload());
    ASSERT_TRUE(WaitFinished());
    EXPECT_TRUE(*presenter_->finished);
    EXPECT_TRUE(presenter_->progress.empty());
    EXPECT_EQ(presenter_->Window()->CurrentPage(), UpdateMainWindowEx::kSucceededPage);
    EXPECT_EQ(Leftovers(), QStringList());
}

// Each row spoils one part of an otherwise good update. The download must then fail as a whole,
// with the folder and its surroundings unchanged and the client still running.
TEST_F(UpdateFlowTest, HostileOrBrokenUpdatesInstallNothing)
{
    // Fixed while the first round's folder is current. It keeps pointing there when later rounds
    // move work_ on.
    const QString outside_file = work_ + "/escaped";
    struct Row {
        const char* name;
        std::function<void(UpdateServer&)> spoil;
    };
    // Replaces only the archive. The manifest keeps the digest of the good file, so the contents
    // are still checked against that.
    auto archive = [](UpdateServer& server, const QString& path, const QByteArray& body) {
        HttpReply reply;
        reply.body = body;
        server.Stub().On(("/files/" + path + ".zip").toUtf8(), reply);
    };
    // Json values are copies, so the changed entry is put back level by level: file into list,
    // list into folder, folder into manifest. It looks only in the top folder, where libbedrock.so
    // is listed.
    auto set_entry = [](UpdateServer& server, const QString& key, const QString& value) {
        QJsonObject manifest = server.Manifest();
        QJsonObject data = manifest["data"].toObject();
        QJsonArray files = data["file_list"].toArray();
        for (int i = 0; i < files.size(); ++i) {
            QJsonObject file = files[i].toObject();
            if (file["file_name"] == "libbedrock.so")
                file[key] = value;
            files[i] = file;
        }
        data["file_list"] = files;
        manifest["data"] = data;
        server.SetManifest(manifest);
    };
    const Row rows[] = {
        {"member ../",
         [&](UpdateServer& s) {
             // The good file is in the archive as well, and it must not be installed on its own.
             archive(s, "libbedrock.so",
                     UpdateServer::ZipOf(
                         {{"../../../escaped", {"", "owned"}}, {"libbedrock.so", {"", "new library"}}}));
         }},
        {"absolute member",
         [&](UpdateServer& s) {
             archive(s, "libbedrock.so", UpdateServer::ZipOf({{outside_file, {"", "owned"}}}));
         }},
        {"symlink member",
         [&](UpdateServer& s) {
             const QString zip_work = TestEnvironment::MakeFolder("flow-symlink");
             QFile::link(work_, zip_work + "/libbedrock.so");
             QProcess zip;
             zip.setWorkingDirectory(zip_work);
             // The y option stores the link itself; without it zip would follow the link to the
             // folder.
             zip.start("zip", {"-qy", "l.zip", "libbedrock.so"});
             ASSERT_TRUE(zip.waitForFinished(20000));
             archive(s, "libbedrock.so", ReadBytes(zip_work + "/l.zip"));
         }},
        {"manifest name with a slash",
         [&](UpdateServer& s) { s.SetDescription("2.1.0.0", "x", 0, "sub/manifest.json"); }},
        {"manifest name leaving the folder",
         [&](UpdateServer& s) { s.SetDescription("2.1.0.0", "x", 0, "../manifest.json"); }},
        {"not a zip", [&](UpdateServer& s) { archive(s, "libbedrock.so", "<html>gateway error</html>"); }},
        {"digest mismatch",
         [&](UpdateServer& s) {
             // The archive is sound and its member is at the right path, so only the digest can
             // give it away.
             archive(s, "libbedrock.so", UpdateServer::ZipOf({{"libbedrock.so", {"", "tampered library"}}}));
         }},
        {"unlisted extra member",
         [&](UpdateServer& s) {
             // The listed file is correct here. The extra member alone must make the update fail,
             // and it must not appear in the folder.
             archive(s, "libbedrock.so",
                     UpdateServer::ZipOf(
                         {{"libbedrock.so", {"", "new library"}}, {"mirolan.cfg", {"", "evil"}}}));
         }},
        {"file at another path",
         [&](UpdateServer& s) {
             // The right bytes under another path are refused too: a matching digest does not make
             // up for the wrong place.
             archive(s, "libbedrock.so", UpdateServer::ZipOf({{"skins/libbedrock.so", {"", "new library"}}}));
         }},
        {"empty url", [&](UpdateServer& s) { set_entry(s, "url", ""); }},
        {"file url",
         [&](UpdateServer& s) {
             // Scrambled like a real entry, so that it comes out readable and is refused for its
             // scheme and not as damaged text.
             QString scrambled;
             UrlEncryption("file:///etc/passwd", scrambled);
             set_entry(s, "url", scrambled);
         }},
        {"missing archive",
         [&](UpdateServer& s) { s.Stub().On("/files/libbedrock.so.zip", Answer(404, "no")); }},
        {"manifest not json", [&](UpdateServer& s) { s.Stub().On("/manifest.json", Answer(200, "{{{")); }},
        {"manifest missing", [&](UpdateServer& s) { s.Stub().On("/manifest.json", Answer(404, "")); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The first row uses the state gtest has just set up; each later row builds a new one,
        // which also undoes the previous row's changes to the server.
        if (presenter_) {
            presenter_.reset();
            TearDown();
            SetUp();
        }
        // Must come after SetUp, which publishes the good update again, and before Start, since
        // the check reads the description at once.
        row.spoil(server_);
        Start();
        ASSERT_TRUE(WaitChecked());
        // Taken after the check, so that whatever the check itself writes belongs to the state the
        // failed download has to restore.
        const auto inside = Snapshot(folder_->Path());
        const auto outside = Outside();
        // True only says that the worker has started; the failure arrives later through finished.
        EXPECT_TRUE(presenter_->StartDownload());
        ASSERT_TRUE(WaitFinished());
        EXPECT_FALSE(*presenter_->finished);
        EXPECT_EQ(presenter_->Window()->CurrentPage(), UpdateMainWindowEx::kFailedPage);
        EXPECT_EQ(Snapshot(folder_->Path()), inside);
        EXPECT_EQ(Outside(), outside);
        // Needed beside the snapshots: Outside looks at the current round's folder, while this
        // path lies in the first round's.
        EXPECT_FALSE(QFile::exists(outside_file));
        EXPECT_TRUE(folder_->ClientRunning(client_)) << "the client was ended for an update that failed";
    }
}

// Debug lines, from any thread.
QMutex debug_mutex;
QStringList debug_lines;

void CaptureDebug(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg)
        return;
    // Qt calls the handler on the thread that logs, which may be the download worker while the
    // test reads the list.
    QMutexLocker lock(&debug_mutex);
    debug_lines << text;
}

// One bad name must stop the update before the first archive is fetched, including those of the
// good entries.
TEST_F(UpdateFlowTest, AManifestWithAnyUnsafeFileNameIsRefusedWhole)
{
    const QString unsafe_names[] = {"a/../../x", work_ + "/escaped", "a\\x", "../x"};
    for (const QString& name : unsafe_names) {
        SCOPED_TRACE(name.toStdString());
        if (presenter_) {
            presenter_.reset();
            TearDown();
            SetUp();
        }
        // Beside the two good changed files, in the top folder.
        QJsonObject manifest = server_.Manifest();
        QJsonObject data = manifest["data"].toObject();
        QJsonArray files = data["file_list"].toArray();
        // The address is one that can be fetched, so the empty progress below shows that the name
        // was judged before the downloads began.
        files.append(QJsonObject{{"file_name", name},
                                 {"digests", Md5Hex("owned")},
                                 {"url", server_.ScrambledUrl("libbedrock.so")}});
        data["file_list"] = files;
        manifest["data"] = data;
        server_.SetManifest(manifest);

        Start();
        ASSERT_TRUE(WaitChecked());
        const auto inside = Snapshot(folder_->Path());
        const auto outside = Outside();
        {
            QMutexLocker lock(&debug_mutex);
            // Lines of an earlier round must go: "../x" is also part of "a/../../x", so the last
            // round would otherwise count two lines for its name.
            debug_lines.clear();
        }
        const QtMessageHandler previous = qInstallMessageHandler(CaptureDebug);
        EXPECT_TRUE(presenter_->StartDownload());
        const bool finished = WaitFinished();
        // The old handler is put back before the ASSERT, which returns from the test on failure
        // and would leave this one installed.
        qInstallMessageHandler(previous);
        ASSERT_TRUE(finished);
        EXPECT_FALSE(*presenter_->finished);
        EXPECT_EQ(presenter_->Window()->CurrentPage(), UpdateMainWindowEx::kFailedPage);
        EXPECT_TRUE(presenter_->progress.empty());
        EXPECT_EQ(Snapshot(folder_->Path()), inside);
        EXPECT_EQ(Outside(), outside);
        EXPECT_TRUE(folder_->ClientRunning(client_));
        QMutexLocker lock(&debug_mutex);
        // The refusal is reported once for the whole manifest, and the name at fault also turns up
        // in exactly one line.
        EXPECT_EQ(debug_lines.filter("manifest refused").size(), 1) << debug_lines.join('\n').toStdString();
        EXPECT_EQ(debug_lines.filter(name).size(), 1);
    }
}

// Runs the flags against each outcome of the check. A newer version is shown without asking unless
// startup is set, when a "no" closes the program; a forced one skips the question and ends the
// client. With an equal version or a failed check the window stays only if neither silent nor
// startup is set.
TEST_F(UpdateFlowTest, DecisionTable)
{
    enum Check { kNewer, kCurrent, kFailed };
    struct Row {
        const char* name;
        Check check;
        int isforce;
        bool silent;
        bool startup;
        int answer;  // the question's answer; 0: no question expected
        bool visible;
        int page;  // -1: not looked at
        bool closed;
        bool client_ended;
    };
    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    const int kNew = UpdateMainWindowEx::kNewVersionPage;
    const Row rows[] = {
        {"newer, window", kNewer, 0, false, false, 0, true, kNew, false, false},
        {"newer, silent", kNewer, 0, true, false, 0, true, kNew, false, false},
        {"newer, startup, yes", kNewer, 0, true, true, yes, true, kNew, false, false},
        {"newer, startup, no", kNewer, 0, true, true, no, false, -1, true, false},
        {"newer, startup only, no", kNewer, 0, false, true, no, false, -1, true, false},
        {"forced, startup", kNewer, 1, true, true, 0, true, kNew, false, true},
        {"forced, window", kNewer, 1, false, false, 0, true, kNew, false, true},
        {"current, window", kCurrent, 0, false, false, 0, true, UpdateMainWindowEx::kUpToDatePage, false,
         false},
        {"current, silent", kCurrent, 0, true, false, 0, false, -1, true, false},
        {"current, startup", kCurrent, 0, false, true, 0, false, -1, true, false},
        {"failed, window", kFailed, 0, false, false, 0, true, UpdateMainWindowEx::kFailedPage, false, false},
        {"failed, silent", kFailed, 0, true, false, 0, false, -1, true, false},
        {"failed, startup only", kFailed, 0, false, true, 0, false, -1, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one SetUp, so presenter and close count are reset here, and the client is
        // started again only if a forced row has ended it.
        presenter_.reset();
        closes_.closes = 0;
        if (!folder_->ClientRunning(client_))
            client_ = folder_->StartClient("2.0.0.0");
        // The equal version is the one StartClient put into the client file. Setting a description
        // also replaces the 503 reply of an earlier row.
        if (row.check == kFailed)
            server_.Stub().On("/srv/update.ini", Answer(503, ""));
        else
            server_.SetDescription(row.check == kNewer ? "2.1.0.0" : "2.0.0.0", "notes", row.isforce);
        QString question;
        ScopedModalAnswerer answerer([&](QObject* dialog) {
            MessageWidget* box = AsBox(dialog);
            for (QLabel* label : box->findChildren<QLabel*>())
                question += label->text();
            // A row that expects no question still answers one with Cancel, so that an unexpected
            // dialog shows up in the count instead of blocking the test.
            return Click(box, QMessageBox::StandardButton(row.answer ? row.answer : QMessageBox::Cancel));
        });
        Start(row.silent, row.startup);
        ASSERT_TRUE(WaitChecked());
        EXPECT_EQ(answerer.count(), row.answer ? 1 : 0);
        if (row.answer) {
            EXPECT_TRUE(question.contains("检查到有新版客户端，请确认是否更新"));
        }
        if (row.client_ended) {
            // Offered once the client has been ended.
            EXPECT_TRUE(WaitUntil([this] { return presenter_->GetView()->isVisible(); }));
        }
        EXPECT_EQ(presenter_->GetView()->isVisible(), row.visible);
        if (row.page >= 0) {
            EXPECT_EQ(presenter_->Window()->CurrentPage(), row.page);
        }
        EXPECT_EQ(closes_.closes > 0, row.closed);
        if (row.client_ended) {
            EXPECT_TRUE(WaitUntil([this] { return !folder_->ClientRunning(client_); }));
        } else {
            EXPECT_TRUE(folder_->ClientRunning(client_));
        }
    }
}

TEST_F(UpdateFlowTest, DownloadsStartOnlyAfterANewerVersionAndOneWorkerAtATime)
{
    // The same version as the installed client, so there is nothing to download and StartDownload
    // must refuse.
    server_.SetDescription("2.0.0.0");
    Start();
    ASSERT_TRUE(WaitChecked());
    EXPECT_EQ(presenter_->info->state, 1);
    EXPECT_FALSE(presenter_->StartDownload());
    presenter_.reset();

    // The delay keeps the check running while the button is pressed below. The short text names no
    // manifest, which is why the download's result is not looked at, only that it ends.
    HttpReply slow;
    slow.body = "[Update]\nversion=2.1.0.0\n";
    slow.delay_ms = 300;
    server_.Stub().On("/srv/update.ini", slow);
    Start();
    // Pressed while the check still runs: nothing starts.
    presenter_->Window()->UpdateButton()->click();
    // The window shows this page even before a result is there; what counts is that it has not
    // moved on to the downloading page.
    EXPECT_EQ(presenter_->Window()->CurrentPage(), UpdateMainWindowEx::kNewVersionPage);
    EXPECT_FALSE(presenter_->StartVersionCheck());
    ASSERT_TRUE(WaitChecked());
    EXPECT_TRUE(presenter_->StartDownload());
    // While the download worker runs, both a second download and a new check are refused.
    EXPECT_FALSE(presenter_->StartDownload());
    EXPECT_FALSE(presenter_->StartVersionCheck());
    ASSERT_TRUE(WaitFinished());
}

// The retry button on the failure page must run the check again, since no version is known yet
// that could be downloaded.
TEST_F(UpdateFlowTest, AFailedCheckRetriedFromTheFailurePageCanSucceed)
{
    server_.Stub().On("/srv/update.ini", Answer(503, ""));
    Start();
    ASSERT_TRUE(WaitChecked());
    EXPECT_EQ(presenter_->GetNetworkFailed(), 1);
    EXPECT_EQ(presenter_->Window()->CurrentPage(), UpdateMainWindowEx::kFailedPage);
    server_.SetDescription("2.1.0.0", "again");
    presenter_->info.reset();
    presenter_->Window()->ReUpdateButton()->click();
    // Waits for info directly, as the failure counted earlier would satisfy WaitChecked at once.
    ASSERT_TRUE(WaitUntil([this] { return presenter_->info.has_value(); }, 20000));
    EXPECT_EQ(presenter_->Window()->CurrentPage(), UpdateMainWindowEx::kNewVersionPage);
    EXPECT_EQ(Leftovers(), QStringList());
}

TEST_F(UpdateFlowTest, TheStandAloneWindowDownloadsOnOnePage)
{
    UpdateMainWindow* window = StartStandAlone();
    ASSERT_TRUE(WaitChecked());
    EXPECT_EQ(window->NotesLabel()->text(), "1.更快\n2.更稳");
    EXPECT_TRUE(window->UpdateButton()->isVisible());

    window->UpdateButton()->click();
    // No events have run since the click, so these are the texts and buttons the click itself has
    // set. The exit button stays hidden until the download has finished.
    EXPECT_EQ(window->StatusLabel()->text(), "正在检查文件, 请稍等...");
    EXPECT_TRUE(window->StatusLabel()->isVisible());
    EXPECT_TRUE(window->ProgressBar()->isVisible());
    EXPECT_FALSE(window->UpdateButton()->isVisible());
    EXPECT_FALSE(window->ExitButton()->isVisible());
    ASSERT_TRUE(WaitFinished());
    EXPECT_TRUE(*presenter_->finished);
    EXPECT_EQ(window->TitleLabel()->text(), "更新成功");
    EXPECT_TRUE(window->ExitButton()->isVisible());
    EXPECT_EQ(ReadBytes(folder_->File("mirolan")), "new client");
}

// A failed check, retried: the title turns red and the texts return while
// the new check runs.
TEST_F(UpdateFlowTest, TheStandAloneWindowRetriesAFailedCheck)
{
    server_.Stub().On("/srv/update.ini", Answer(503, ""));
    UpdateMainWindow* window = StartStandAlone();
    ASSERT_TRUE(WaitChecked());
    EXPECT_EQ(window->TitleLabel()->text(), "网络连接失败");
    ASSERT_TRUE(window->ReUpdateButton()->isVisible());
    // Moves the bar off zero by hand, so that the 0 expected after the retry shows a real reset.
    window->SetDownloadProgress(1, 3);
    server_.SetDescription("2.2.0.0", "again");
    presenter_->info.reset();
    window->ReUpdateButton()->click();
    // Read straight after the click, before the new result can be delivered, so this is how the
    // window looks while the check runs.
    EXPECT_TRUE(window->TitleLabel()->styleSheet().contains("color: rgb(252, 66, 41)"));
    EXPECT_EQ(window->TitleLabel()->text(), "升级说明");
    EXPECT_EQ(window->StatusLabel()->text(), "正在收集下载信息 ...");
    EXPECT_EQ(window->ProgressBar()->value(), 0);
    EXPECT_FALSE(window->ReUpdateButton()->isVisible());
    ASSERT_TRUE(WaitUntil([this] { return presenter_->info.has_value(); }, 20000));
    EXPECT_EQ(window->NotesLabel()->text(), "again");
    EXPECT_TRUE(window->UpdateButton()->isVisible());
}

TEST_F(UpdateFlowTest, ClosingDuringADownloadStopsAndJoinsTheWorker)
{
    // Sent in pieces with a pause of 50 ms after each, so that the transfer is still going on when
    // the window is closed.
    HttpReply slow;
    slow.body = UpdateServer::ZipOf({{"mirolan", {"", "new client", 0755}}});
    slow.chunked = true;
    slow.chunk_pause_ms = 50;
    server_.Stub().On("/files/mirolan.zip", slow);
    Start();
    ASSERT_TRUE(WaitChecked());
    const auto before = Snapshot(folder_->Path());
    ASSERT_TRUE(presenter_->StartDownload());
    // Closing has to meet the download itself, so the test first waits until the server has seen
    // the request.
    ASSERT_TRUE(WaitUntil([this] {
        for (const CapturedRequest& request : server_.Stub().Requests())
            if (request.path == "/files/mirolan.zip")
                return true;
        return false;
    }));
    QElapsedTimer timer;
    timer.start();
    presenter_->GetView()->close();
    // Destroying the presenter must stop and join the worker. Only then is the folder compared,
    // when nothing can write to it any more, and a partly fetched archive must be gone by then.
    presenter_.reset();
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(Snapshot(folder_->Path()), before);
    EXPECT_TRUE(folder_->ClientRunning(client_));
}

TEST_F(UpdateFlowTest, ClosingWhileTheClientIsEndedStopsAndJoinsTheWorker)
{
    // A long pause after each kill keeps the worker inside the client stop.
    GetUpdaterSettings().stop_interval_ms = 120000;
    Start();
    ASSERT_TRUE(WaitChecked());
    ASSERT_TRUE(presenter_->StartDownload());
    // Once the client is gone the worker is in its pause of 120 seconds, with the downloads done
    // and nothing installed yet.
    ASSERT_TRUE(WaitUntil([this] { return !folder_->ClientRunning(client_); }, 20000));
    QElapsedTimer timer;
    timer.start();
    presenter_->GetView()->close();
    presenter_.reset();
    // Far below the 120 seconds, so the pause must have been cut short and not waited out.
    EXPECT_LT(timer.elapsed(), 5000);
    // Stopping at this point drops the update: the old library stays and the fetched files are
    // cleared away.
    EXPECT_EQ(ReadBytes(folder_->File("libbedrock.so")), "old library");
    EXPECT_EQ(Leftovers(), QStringList());
}

// The worker waits for this thread to take its report while this thread waits for the worker to
// end. The presenter's destructor has to release that wait, or the two would block each other for
// good.
TEST_F(UpdateFlowTest, ClosingWhileAForcedStopBlocksTheCheckJoinsIt)
{
    // The check waits in its blocking report while the presenter is gone.
    server_.SetDescription("2.1.0.0", "notes", 1);
    GetUpdaterSettings().stop_interval_ms = 50;
    UpdateFlags& flags = GetUpdateFlags();
    flags = UpdateFlags{true, true, true};
    presenter_ = std::make_unique<RecordingPresenter>();
    ASSERT_TRUE(presenter_->Initialize());
    // No event processing: the report stays queued while the presenter goes.
    for (int i = 0; i < 500 && server_.Stub().Requests().isEmpty(); ++i)
        QThread::msleep(10);
    ASSERT_FALSE(server_.Stub().Requests().isEmpty());
    // Time for the reply to reach the worker and for the worker to get to its report.
    QThread::msleep(200);
    QElapsedTimer timer;
    timer.start();
    presenter_.reset();
    EXPECT_LT(timer.elapsed(), 5000);
    // The report was never handled, so the forced stop has not begun and the client lives on.
    EXPECT_TRUE(folder_->ClientRunning(client_));
}

TEST_F(UpdateFlowTest, AForcedUpdateEndsTheClientOffTheWindowsThread)
{
    // A long pause after each kill keeps the stop going.
    constexpr int kPauseMs = 30000;
    server_.SetDescription("2.1.0.0", "notes", 1);
    GetUpdaterSettings().stop_interval_ms = kPauseMs;
    QElapsedTimer clock;
    clock.start();
    Start(true, true);
    ASSERT_TRUE(WaitChecked());
    // From here on the stop is in its long pause, which is when the window's thread must still be
    // free.
    ASSERT_TRUE(WaitUntil([this] { return !folder_->ClientRunning(client_); }));
    bool ran = false;
    // A timer of 0 ms fires only if this thread's event loop is turning.
    QTimer::singleShot(0, [&ran] { ran = true; });
    EXPECT_TRUE(WaitUntil([&ran] { return ran; }));
    // Had this thread sat through even one pause, the clock would show at least 30 seconds; the
    // limit is 15.
    EXPECT_LT(clock.elapsed(), kPauseMs / 2) << "the window's thread waited for the client stop";
    EXPECT_FALSE(presenter_->GetView()->isVisible()) << "offered before the client stop ended";
    EXPECT_FALSE(presenter_->StartDownload()) << "downloading while the client is being ended";

    QElapsedTimer closing;
    closing.start();
    // Destroying the presenter must also break off the forced stop, well before its pause is over.
    presenter_.reset();
    EXPECT_LT(closing.elapsed(), 5000);
}

TEST_F(UpdateFlowTest, OnlyThisFoldersClientIsEndedAndExecMustBeABareName)
{
    // Building this second folder points the settings at it, so program_dir is set back to the
    // tested folder below. Both clients are called mirolan and differ only in their path.
    ProgramFolder other("flow-other-install");
    const qint64 other_client = other.StartClient("2.0.0.0");
    GetUpdaterSettings().program_dir = folder_->Path();
    // StopClient and RestartClient take the program's name from exec in this file, so it has to be
    // written before they are called.
    WriteBytes(folder_->File("update.ini"), "[Update]\nexec=mirolan\n");
    UpdatePresenter::StopClient();
    EXPECT_TRUE(WaitUntil([this] { return !folder_->ClientRunning(client_); }));
    EXPECT_TRUE(other.ClientRunning(other_client));

    UpdatePresenter::RestartClient();
    // Two starts: the one from SetUp and the restart.
    EXPECT_TRUE(WaitUntil([this] { return folder_->ClientStarts().size() == 2; }));
    // The restarted client does not hold the updater's output streams.
    const QString restarted = folder_->ClientStarts().last();
    for (int fd : {0, 1, 2})
        EXPECT_EQ(QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/%2").arg(restarted).arg(fd)), "/dev/null")
            << fd;

    // A relative path, an absolute path and an empty value are no bare file names. With them
    // nothing may be stopped or started, in this folder or in the other one.
    for (const QByteArray& exec :
         {QByteArray("../flow-other-install/mirolan"), QByteArray("/bin/true"), QByteArray()}) {
        WriteBytes(folder_->File("update.ini"), "[Update]\nexec=" + exec + "\n");
        UpdatePresenter::StopClient();
        UpdatePresenter::RestartClient();
        EXPECT_TRUE(other.ClientRunning(other_client)) << exec.toStdString();
        EXPECT_EQ(other.ClientStarts().size(), 1) << exec.toStdString();
    }
    // Still the two starts from before the loop, so none of the three values has led to another
    // restart.
    EXPECT_EQ(folder_->ClientStarts().size(), 2);
}

}  // namespace
}  // namespace velqo::test
