/*
 * Tests packing with ZipFile and ZipWriter and unpacking with ZipFile and ZipExtractor. Most tests
 * build a small tree in their own work folder, pack it, and compare member lists, file contents,
 * modes or the resulting tree. The Info-ZIP tools act as an independent peer in both directions,
 * so an error shared by writer and reader would still show. The later tests feed in damaged,
 * hostile or oversized archives and check both the returned failure and what is left on disk.
 */
#include "libbedrock/zip_extractor.h"
#include "libbedrock/zip_file.h"
#include "libbedrock/zip_writer.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to sit in the namespace of
// QStringList. These macros open that namespace if Qt was built with one.
QT_BEGIN_NAMESPACE
// Readable failures for lists of paths.
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << "[" << list.join(", ").toStdString() << "]";
}
QT_END_NAMESPACE

namespace velqo {
namespace {

// The path must contain a slash, since everything before the last one is created as the folder. A
// failed ASSERT in here ends only this helper, and the calling test goes on.
void WriteFile(const QString& path, const QByteArray& content, int mode = 0644)
{
    QDir().mkpath(path.left(path.lastIndexOf('/')));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    // chmod sets the exact mode, whereas the mode given at creation is subject to the umask.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

int ModeOf(const QString& path)
{
    struct stat st {};
    // The mask keeps the set-id and sticky bits beside the permissions, so a test can see whether
    // they survived. A failed stat gives -1, which no mode equals.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Runs an Info-ZIP tool; returns its exit code and puts stdout in output.
int RunTool(const QString& program, const QStringList& arguments, QString* output = nullptr,
            const QString& folder = QString())
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    // This is false on a timeout and also when the program could not be started, so a missing tool
    // shows up as -1.
    if (!process.waitForFinished(60000))
        return -1;
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    return process.exitCode();
}

QStringList Members(const QString& archive)
{
    QString output;
    // -Z1 prints one bare name per line in directory order. The result is not sorted, so
    // comparisons also cover member order and duplicates.
    EXPECT_EQ(RunTool("unzip", {"-Z1", archive}, &output), 0);
    return output.split('\n', Qt::SkipEmptyParts);
}

// Every path below root, relative, sorted.
QStringList Tree(const QString& root)
{
    QStringList paths;
    // Hidden and System make dot files and dangling links show up too. Without FollowSymlinks a
    // link to a folder is listed but not entered.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << QDir(root).relativeFilePath(it.next());
    // Directory iteration has no fixed order, so comparisons depend on this sort.
    paths.sort();
    return paths;
}

std::wstring W(const QString& text)
{
    return text.toStdWString();
}

TEST(ZipCompress, FolderLayoutAndInfoZipAcceptsIt)
{
    const QString work = test::TestEnvironment::MakeFolder("zip-layout");
    WriteFile(work + "/reports/x.dmp", "crash");
    WriteFile(work + "/reports/old/y.dmp", "older");
    const QString archive = work + "/out.zip";
    ASSERT_TRUE(ZipFile().Compress(work + "/reports", archive));
    EXPECT_EQ(Members(archive),
              (QStringList{"reports/", "reports/old/", "reports/old/y.dmp", "reports/x.dmp"}));
    // -t checks the stored CRC of the members without writing files.
    EXPECT_EQ(RunTool("unzip", {"-tq", archive}), 0);

    const QString peer = test::TestEnvironment::MakeFolder("zip-layout-peer");
    EXPECT_EQ(RunTool("unzip", {"-q", archive, "-d", peer}), 0);
    EXPECT_EQ(ReadFile(peer + "/reports/old/y.dmp"), "older");
}

TEST(ZipCompress, SubfoldersGoUnderTheirBaseNameAndEmptyOnesStillSucceed)
{
    const QString work = test::TestEnvironment::MakeFolder("zip-basename");
    WriteFile(work + "/data/a.txt", "a");
    WriteFile(work + "/data/cache.old/1.bin", "1");
    WriteFile(work + "/data/cache.new/2.bin", "2");
    QDir().mkpath(work + "/data/zz-empty");
    ASSERT_TRUE(ZipFile().Compress(work + "/data", work + "/out.zip"));
    // The base name ends at the dot, so cache.new and cache.old both become data/cache/ and that
    // entry appears twice. An empty folder still gets its own entry.
    EXPECT_EQ(Members(work + "/out.zip"),
              (QStringList{"data/", "data/a.txt", "data/cache/", "data/cache/2.bin", "data/cache/",
                           "data/cache/1.bin", "data/zz-empty/"}));
    EXPECT_FALSE(ZipFile().Compress(work + "/missing", work + "/none.zip"));
    // A missing source must not leave an empty archive behind.
    EXPECT_FALSE(QFile::exists(work + "/none.zip"));
}

TEST(ZipCompress, ListFormsNameMembersAsGiven)
{
    const QString work = test::TestEnvironment::MakeFolder("zip-lists");
    WriteFile(work + "/src/a.txt", "a");
    WriteFile(work + "/src/b.txt", "b");
    const std::vector<std::wstring> files{W(work + "/src/a.txt"), W(work + "/src/b.txt")};
    ZipFile zip;

    ASSERT_TRUE(zip.CompressFiles(W(work + "/1.zip"), L"", files, L"docs"));
    // The prefix is put before the file name with no separator added: "docs" and "a.txt" give
    // "docsa.txt". A caller who wants a folder must pass the slash, as the next case does.
    EXPECT_EQ(Members(work + "/1.zip"), (QStringList{"docsa.txt", "docsb.txt"}));
    ASSERT_TRUE(zip.CompressFiles(W(work + "/2.zip"), L"", files, L"docs/"));
    EXPECT_EQ(Members(work + "/2.zip"), (QStringList{"docs/a.txt", "docs/b.txt"}));
    ASSERT_TRUE(zip.Compress(W(work + "/3.zip"), {L"one", L"two", L"three"}, files));
    // Names and files are paired by index and the surplus is ignored: three names with two files
    // make two members.
    EXPECT_EQ(Members(work + "/3.zip"), (QStringList{"one", "two"}));
    ASSERT_TRUE(zip.Compress(work + "/4.zip", QStringList{"q"}, QStringList{work + "/src/b.txt", "x"}));
    // Here the surplus is on the file side, so the path "x", which does not exist, is not opened
    // and cannot fail the call.
    EXPECT_EQ(Members(work + "/4.zip"), (QStringList{"q"}));
    ASSERT_TRUE(ZipFile::Compress(W(work + "/5.zip"), L"dir", L"dir/a.txt", files[0]));
    EXPECT_EQ(Members(work + "/5.zip"), (QStringList{"dir/", "dir/a.txt"}));
    ASSERT_TRUE(zip.CompressFolders(W(work + "/6.zip"), L"", {L"e1", L"e2/"}));
    // Folder names get a closing slash if they lack one, and an existing slash is not doubled.
    EXPECT_EQ(Members(work + "/6.zip"), (QStringList{"e1/", "e2/"}));

    EXPECT_FALSE(zip.CompressFiles(L"", L"", files, L""));
    // The archive's parent folder is not created on demand.
    EXPECT_FALSE(zip.CompressFolders(W(work + "/no/such/dir/x.zip"), L"", {L"e"}));
    EXPECT_FALSE(zip.Compress(L"", {L"a"}, files));
}

TEST(ZipCompress, AnArchiveInsideTheFolderItPacksLeavesItselfOut)
{
    // The crash sender writes crash_reports.zip into the folder it packs.
    const QString work = test::TestEnvironment::MakeFolder("zip-inside");
    // Noise does not compress, so the archive really grows to about 2 MiB while the folder is
    // being packed. Compressible data could leave it too small for self-inclusion to show.
    QByteArray noise(2 << 20, '\0');
    quint32 seed = 7;
    for (char& byte : noise) {
        seed = seed * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat after short cycles.
        // The fixed seed gives the same bytes in every run.
        byte = char(seed >> 24);
    }
    WriteFile(work + "/crash_reports/a.dmp", noise);
    WriteFile(work + "/crash_reports/crash_reports.zip", "left by an earlier run");
    const QString archive = work + "/crash_reports/crash_reports.zip";
    ASSERT_TRUE(ZipFile().Compress(work + "/crash_reports", archive));
    EXPECT_EQ(Members(archive), (QStringList{"crash_reports/", "crash_reports/a.dmp"}));
    // The bound is 4 MiB, twice the noise, which an archive that kept swallowing its own output
    // would pass.
    EXPECT_LT(QFileInfo(archive).size(), 2 * noise.size());
    EXPECT_EQ(RunTool("unzip", {"-tq", archive}), 0);
}

TEST(ZipCompress, LinksInsideTheFolderAreNeverFollowed)
{
    const QString work = test::TestEnvironment::MakeFolder("zip-links");
    WriteFile(work + "/outside/secret.txt", "not for the archive");
    WriteFile(work + "/reports/a.dmp", "crash");
    ASSERT_TRUE(QFile::link(work + "/outside/secret.txt", work + "/reports/file-link"));
    ASSERT_TRUE(QFile::link(work + "/outside", work + "/reports/folder-link"));
    // This link points back at the folder being packed, so following it would descend without end.
    ASSERT_TRUE(QFile::link(work + "/reports", work + "/reports/loop"));
    ASSERT_TRUE(ZipFile().Compress(work + "/reports", work + "/out.zip"));
    // The links are left out altogether; they are not stored as link members either.
    EXPECT_EQ(Members(work + "/out.zip"), (QStringList{"reports/", "reports/a.dmp"}));
}

TEST(ZipCompress, AnArchiveThatCannotBeCompletedIsAFailure)
{
    // /dev/full takes the open and the buffered writes, then fails the
    // final flush: only closing the archive shows that it is broken.
    if (!QFileInfo("/dev/full").isWritable())
        GTEST_SKIP() << "no writable /dev/full";
    const QString work = test::TestEnvironment::MakeFolder("zip-full");
    WriteFile(work + "/reports/x.dmp", "crash");
    const std::vector<std::wstring> files{W(work + "/reports/x.dmp")};
    ZipFile zip;
    // The same late write failure is put to each form of the call below, so that none of them
    // reports success before the archive is closed.
    EXPECT_FALSE(zip.Compress(work + "/reports", "/dev/full"));
    EXPECT_FALSE(zip.Compress(L"/dev/full", {L"x.dmp"}, files));
    EXPECT_FALSE(
        zip.Compress(QString("/dev/full"), QStringList{"x.dmp"}, QStringList{work + "/reports/x.dmp"}));
    EXPECT_FALSE(ZipFile::Compress(L"/dev/full", L"dir", L"dir/x.dmp", files[0]));
    EXPECT_FALSE(zip.CompressFiles(L"/dev/full", L"", files, L"docs/"));
    EXPECT_FALSE(zip.CompressFolders(L"/dev/full", L"", {L"e1"}));
}

TEST(ZipExtract, RoundTripKeepsContentAndModes)
{
    const QString work = test::TestEnvironment::MakeFolder("zip-roundtrip");
    WriteFile(work + "/app/bin/update", "#!/bin/sh\n", 0755);
    WriteFile(work + "/app/share/readme.txt", "hello", 0640);
    // The set-user-id bit must not come back from an archive: 04755 is expected as 0755 below,
    // while plain permissions such as 0640 are kept.
    WriteFile(work + "/app/bin/setuid", "x", 04755);
    ASSERT_TRUE(ZipFile().Compress(work + "/app", work + "/app.zip"));

    const QString out = work + "/out";
    WriteFile(out + "/app/share/readme.txt", "old content");  // replaced
    // The target already holds a readme with mode 0644, so this covers replacing both content and
    // mode.
    ASSERT_TRUE(ZipFile().Uncompress(W(work + "/app.zip"), W(out)));
    EXPECT_EQ(ReadFile(out + "/app/share/readme.txt"), "hello");
    EXPECT_EQ(ModeOf(out + "/app/bin/update"), 0755);
    EXPECT_EQ(ModeOf(out + "/app/share/readme.txt"), 0640);
    EXPECT_EQ(ModeOf(out + "/app/bin/setuid"), 0755);
    // Comparing the whole tree also shows that no temporary files stay behind.
    EXPECT_EQ(Tree(out), (QStringList{"app", "app/bin", "app/bin/setuid", "app/bin/update", "app/share",
                                      "app/share/readme.txt"}));
}

TEST(ZipExtract, UnpacksWhatInfoZipWrites)
{
    const QString work = test::TestEnvironment::MakeFolder("zip-peer");
    WriteFile(work + "/pkg/mirolan", QByteArray(100000, 'm'), 0755);
    WriteFile(work + "/pkg/html/中文.html", "<p>", 0644);
    // The tool runs inside the work folder so that its members get the relative names pkg/... that
    // are looked up below.
    ASSERT_EQ(RunTool("zip", {"-qr", "-6", "pkg.zip", "pkg"}, nullptr, work), 0);
    const QString out = work + "/out";
    ASSERT_TRUE(ZipFile().Uncompress(W(work + "/pkg.zip"), W(out)));
    EXPECT_EQ(ReadFile(out + "/pkg/mirolan"), QByteArray(100000, 'm'));
    EXPECT_EQ(ModeOf(out + "/pkg/mirolan"), 0755);
    EXPECT_EQ(ReadFile(out + "/pkg/html/中文.html"), "<p>");
}

TEST(ZipExtract, OneMemberByExactName)
{
    const QString work = test::TestEnvironment::MakeFolder("zip-one");
    WriteFile(work + "/doc/[Content_Types].xml", "<Types/>");
    WriteFile(work + "/doc/word.xml", "w");
    ZipFile zip;
    ASSERT_TRUE(zip.Compress(W(work + "/doc.zip"), {L"[Content_Types].xml", L"word/document.xml"},
                             {W(work + "/doc/[Content_Types].xml"), W(work + "/doc/word.xml")}));
    const QString out = work + "/out";
    // Lookup respects case. The square brackets in the stored name must also be taken literally,
    // not as a wildcard set.
    EXPECT_FALSE(zip.UnCompress(W(work + "/doc.zip"), L"[content_types].xml", W(out)));
    EXPECT_FALSE(zip.UnCompress(W(work + "/doc.zip"), L"missing", W(out)));
    EXPECT_FALSE(zip.UnCompress(W(work + "/doc.zip"), L"[Content_Types].xml", L""));
    ASSERT_TRUE(zip.UnCompress(W(work + "/doc.zip"), L"[Content_Types].xml", W(out)));
    // Only the requested member is written, under its own name directly in the target.
    EXPECT_EQ(Tree(out), QStringList{"[Content_Types].xml"});
}

TEST(ZipExtract, MissingOrBrokenArchivesReportFailure)
{
    const QString work = test::TestEnvironment::MakeFolder("zip-missing");
    WriteFile(work + "/junk.zip", "not a zip at all");
    ZipFile zip;
    EXPECT_FALSE(zip.Uncompress(W(work + "/none.zip"), W(work + "/out")));
    EXPECT_FALSE(zip.Uncompress(W(work + "/junk.zip"), W(work + "/out")));
    EXPECT_FALSE(zip.Uncompress(L"", W(work + "/out")));
    EXPECT_FALSE(zip.Uncompress(W(work + "/junk.zip"), L""));
    // Tree() is empty for a folder that does not exist as well, so the target may or may not have
    // been created.
    EXPECT_TRUE(Tree(work + "/out").isEmpty());
}

TEST(ZipExtract, DamagedArchivesAreFailuresNotPartialSuccesses)
{
    const QString work = test::TestEnvironment::MakeFolder("zip-damaged");
    WriteFile(work + "/one", QByteArray(300, '1'));
    WriteFile(work + "/two", QByteArray(300, '2'));
    WriteFile(work + "/three", QByteArray(300, '3'));
    ASSERT_TRUE(ZipFile().Compress(W(work + "/update.zip"), {L"one", L"two", L"three"},
                                   {W(work + "/one"), W(work + "/two"), W(work + "/three")}));
    const QByteArray good = ReadFile(work + "/update.zip");
    // Searching from the back finds the end-of-directory record, which closes the archive.
    const int end_record = good.lastIndexOf(QByteArray("PK\x05\x06", 4));
    // The inner search finds the first directory entry; starting one byte after it makes the outer
    // search find the next one, which belongs to "two".
    const int second_entry =
        good.indexOf(QByteArray("PK\x01\x02", 4), good.indexOf(QByteArray("PK\x01\x02", 4)) + 1);
    ASSERT_GT(end_record, 0);
    ASSERT_GT(second_entry, 0);

    struct Damage {
        const char* name;
        QByteArray bytes;
    };
    QByteArray bad_entry = good;
    // Byte 3 is the last of the entry's four signature bytes, so the entry for "one" stays
    // readable and the directory walk breaks at the second of three.
    bad_entry[second_entry + 3] = '\x09';
    const Damage cases[] = {
        // The end record stops after its entry counts: the archive seems to hold nothing.
        {"end record cut short", good.left(end_record + 6)},
        {"second directory entry damaged", bad_entry},
    };
    for (const Damage& damage : cases) {
        const QString archive = work + "/" + damage.name + ".zip";
        WriteFile(archive, damage.bytes);
        const QString out = work + "/out-" + damage.name;
        EXPECT_FALSE(ZipFile().Uncompress(W(archive), W(out))) << damage.name;
    }
    // The undamaged archive goes through the same call, which ties the failures above to the
    // damage.
    ASSERT_TRUE(ZipFile().Uncompress(W(work + "/update.zip"), W(work + "/out-good")));
    EXPECT_EQ(Tree(work + "/out-good"), (QStringList{"one", "three", "two"}));
}

TEST(ZipExtract, HostileMembersNeverLandOutsideTheTarget)
{
    const QString work = test::TestEnvironment::MakeFolder("zip-hostile");
    WriteFile(work + "/payload", "owned");
    const QString archive = work + "/evil.zip";
    {
        // The writer lives only in this block because its destruction finishes the archive, which
        // has to be complete before it is read below.
        ZipWriter writer(archive);
        ASSERT_TRUE(writer.IsOpen());
        // The names cover climbing at the start and after a normal folder, two absolute paths, a
        // drive prefix, backslash separators and a path through a link. The harmless name comes
        // last to show that the run goes on after refused members.
        const QStringList names{"../evil", "a/../../evil2", work + "/outside/abs", "/tmp/evil3",
                                "C:evil4", "a\\..\\evil5",  "link/escaped",        "good.txt"};
        for (const QString& name : names)
            ASSERT_TRUE(writer.AddFile(name, work + "/payload"));
    }
    const QString out = work + "/target/out";
    const QString outside = work + "/outside";
    QDir().mkpath(out);
    QDir().mkpath(outside);
    // A link left in the target must not carry members out of it.
    ASSERT_TRUE(QFile::link(outside, out + "/link"));

    // One refused member is enough to make the whole call fail, although good.txt is still
    // extracted.
    EXPECT_FALSE(ZipFile().Uncompress(W(archive), W(out)));
    EXPECT_EQ(ReadFile(out + "/good.txt"), "owned");
    // There is no folder "a" here, so a refused name leaves not even its leading folders behind.
    EXPECT_EQ(Tree(out), (QStringList{"good.txt", "link"}));
    // Tree() does not enter the link, so the folder it points to has to be checked by its real
    // path.
    EXPECT_EQ(Tree(outside), QStringList{});
    EXPECT_EQ(Tree(work + "/target"), (QStringList{"out", "out/good.txt", "out/link"}));
    EXPECT_FALSE(QFile::exists("/tmp/evil3"));
}

TEST(ZipExtract, SymbolicLinkMembersAreRefused)
{
    const QString work = test::TestEnvironment::MakeFolder("zip-symlink");
    QDir().mkpath(work + "/pkg");
    ASSERT_TRUE(QFile::link("/etc/passwd", work + "/pkg/passwd"));
    WriteFile(work + "/pkg/real.txt", "r");
    // -y stores the link itself as a member; without it zip would store the content of the file it
    // points to.
    ASSERT_EQ(RunTool("zip", {"-qry", "pkg.zip", "pkg"}, nullptr, work), 0);
    const QString out = work + "/out";
    EXPECT_FALSE(ZipFile().Uncompress(W(work + "/pkg.zip"), W(out)));
    // The refused link fails the call, but the ordinary file beside it is still unpacked.
    EXPECT_EQ(Tree(out), (QStringList{"pkg", "pkg/real.txt"}));
}

TEST(ZipExtract, LimitsStopTheRunAndLeaveNoPartialFile)
{
    const QString work = test::TestEnvironment::MakeFolder("zip-limits");
    WriteFile(work + "/src/a", QByteArray(1000, 'a'));
    WriteFile(work + "/src/b", QByteArray(3000, 'b'));
    WriteFile(work + "/src/c", QByteArray(10, 'c'));
    ASSERT_TRUE(ZipFile().Compress(W(work + "/s.zip"), {L"a", L"b", L"c"},
                                   {W(work + "/src/a"), W(work + "/src/b"), W(work + "/src/c")}));
    {
        ZipLimits limits;
        limits.max_members = 2;
        ZipExtractor extractor(work + "/s.zip", work + "/count", limits);
        EXPECT_FALSE(extractor.ExtractAll());
        // With a limit of two, members a and b are written and the third ends the run.
        EXPECT_EQ(Tree(work + "/count"), (QStringList{"a", "b"}));
    }
    {
        ZipLimits limits;
        limits.max_total_bytes = 2000;
        ZipExtractor extractor(work + "/s.zip", work + "/size", limits);
        EXPECT_FALSE(extractor.ExtractAll());
        // Member a uses 1000 of the 2000 bytes and b needs 3000, so the run ends with nothing of b
        // on disk. The 10 bytes of c would still fit, but c is not tried after the limit is hit.
        EXPECT_EQ(Tree(work + "/size"), QStringList{"a"});
    }
}

}  // namespace
}  // namespace velqo
