// Checking an unpacked update against the changed manifest entries, and the
// worker variant that only compares the downloads folder.
#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"
#include "tests/update/update_fixture.h"
#include "update/download_app_file_thread_ex.h"
#include "update/update_verifier.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace velqo::test {
namespace {

// Builds small folders of files on disk, runs the verifier or the compare worker over them and
// holds the outcome against a table row. This helper makes the expected side: the digest is
// computed from the bytes passed in, so an entry matches a file exactly when the test wrote the
// same bytes. The entry keeps the full relative path beside the bare name, "skins/x.png" giving
// "x.png". The verifier test passes its entries in directly, while the worker test has the changed
// set come from a served manifest and the files already installed.
ChangedFile Entry(const QString& path, const QByteArray& bytes)
{
    FileProperties file;
    file.file_name = path.section('/', -1).toStdWString();
    file.digests = Md5Hex(bytes).toStdWString();
    return {path.toStdWString(), file};
}

TEST(UpdateVerifierTest, EachFileMustBeTheEntryOfItsOwnPath)
{
    // The two x.png entries share name and digest, so only the path can tell them apart; the third
    // row relies on that.
    const std::vector<ChangedFile> changed = {Entry("libbedrock.so", "new library"),
                                              Entry("skins/x.png", "picture"),
                                              Entry("html/x.png", "picture")};
    struct Row {
        const char* name;
        QMap<QString, QByteArray> files;
        std::vector<ChangedFile> entries;
        bool verified;
    };
    const Row rows[] = {
        {"every entry at its path",
         {{"libbedrock.so", "new library"}, {"skins/x.png", "picture"}, {"html/x.png", "picture"}},
         changed,
         true},
        {"one entry missing", {{"libbedrock.so", "new library"}, {"skins/x.png", "picture"}}, changed, false},
        {"same name and digest, other path only",
         {{"libbedrock.so", "new library"}, {"skins/x.png", "picture"}},
         {changed[0], changed[2]},
         false},
        {"file not among the entries",
         {{"libbedrock.so", "new library"}, {"mirolan.cfg", "evil"}},
         {changed[0]},
         false},
        {"wrong content", {{"libbedrock.so", "tampered"}}, {changed[0]}, false},
        {"one path listed with two digests",
         {{"libbedrock.so", "new library"}},
         {changed[0], Entry("libbedrock.so", "other library")},
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The row's index in the table names its folder, so no row sees another's files. This
        // needs the loop variable to be a reference: the address of a copy would not lie inside
        // the array.
        const QString folder = TestEnvironment::MakeFolder(QStringLiteral("verify-%1").arg(&row - rows));
        for (auto file = row.files.begin(); file != row.files.end(); ++file)
            WriteBytes(folder + '/' + file.key(), file.value());
        EXPECT_EQ(UpdateVerifier(row.entries).Verify(folder), row.verified);
    }
}

TEST(DownloadAppFileThreadExTest, ComparesTheDownloadsFolderWithTheChangedFiles)
{
    struct Row {
        const char* name;
        QMap<QString, QByteArray> downloads;
        bool result;
    };
    const Row rows[] = {
        {"all changed files",
         {{"libbedrock.so", "new library"}, {"skins/default/a.png", "new picture"}},
         true},
        {"one file missing", {{"libbedrock.so", "new library"}}, false},
        {"a file of the wrong version",
         {{"libbedrock.so", "new library"}, {"skins/default/a.png", "old picture"}},
         false},
        {"no downloads folder", {}, false},
    };
    // Server, folder and worker are made anew for each row, so no request, file or signal carries
    // over.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UpdateServer server;
        ProgramFolder folder(QStringLiteral("compare-%1").arg(&row - rows));
        WriteBytes(folder.File("libbedrock.so"), "old library");
        WriteBytes(folder.File("skins/default/a.png"), "old picture");
        WriteBytes(folder.File("html/x.html"), "same page");
        WriteBytes(folder.File("update.ini"),
                   "[Update]\nisencrypt=0\nurl=" + server.Stub().Url("/manifest.json").toUtf8() +
                       "\nfile=manifest.json\n");
        // The page is published with the bytes already installed, so just the library and the
        // picture count as changed. That is why the first row expects true although its downloads
        // lack html/x.html.
        server.Publish({{"libbedrock.so", "new library"},
                        {"skins/default/a.png", "new picture"},
                        {"html/x.html", "same page"}});
        // An empty map writes nothing, which leaves the last row without a downloads folder.
        for (auto file = row.downloads.begin(); file != row.downloads.end(); ++file)
            WriteBytes(folder.File("downloads/" + file.key()), file.value());
        // Taken after the downloads are laid out and before the worker starts, so a difference
        // later can come only from the worker's run.
        const auto before = Snapshot(folder.Path());

        DownloadAppFileThreadEx worker;
        // Both spies are attached before start(), since a signal sent earlier would go uncounted.
        QSignalSpy finished(&worker, &DownloadFile::DownloadFinish);
        QSignalSpy progress(&worker, &DownloadFile::DownloadProgress);
        worker.start();
        ASSERT_TRUE(WaitUntil([&] { return finished.count() > 0; }, 20000));
        // The finish signal comes from inside the run, so the thread is joined before the counts
        // and the folder are read; a second signal or a late write would then show.
        worker.wait();
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.at(0).at(0).toBool(), row.result);
        EXPECT_EQ(progress.count(), 0);
        // Nothing is downloaded or installed.
        EXPECT_EQ(Snapshot(folder.Path()), before);
        for (const CapturedRequest& request : server.Stub().Requests())
            EXPECT_FALSE(request.path.startsWith("/files/")) << request.path.toStdString();
    }
}

}  // namespace
}  // namespace velqo::test
