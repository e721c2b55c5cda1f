/*
 * Checks the path and text helpers against fixed inputs, real files and the running program's own
 * location. Most cases sit in one table that reaches the helpers through a map of adapters, which
 * gives every entry the same QString-to-QString shape. Helpers that edit a buffer, create folders
 * or depend on the current directory have tests of their own, and those that write use folders
 * from TestEnvironment or the user data directory.
 */
#include "libbedrock/path_helpers.h"

#include "libbedrock/directory_manager.h"
#include "libbedrock/text_helpers.h"

#include "tests/support/test_environment.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace velqo {
namespace {

struct TextCase {
    const char* function;
    QString input;
    QString expected;
};

QString Wide(const std::wstring& text)
{
    return QString::fromStdWString(text);
}

// The adapters hide differing signatures: PathSplitDir is fed a narrow string, the other Path
// helpers a wide one. The key must match the name used in the table exactly.
const std::map<std::string, std::function<QString(const QString&)>> kHelpers = {
    {"ExtractFileExtensionName", ExtractFileExtensionName},
    {"ExtractFileName", ExtractFileName},
    {"PathFileType", [](const QString& s) { return QString::fromStdString(PathFileType(s.toStdWString())); }},
    {"PathSplitDir", [](const QString& s) { return Wide(PathSplitDir(s.toStdString())); }},
    {"PathSplitFileName", [](const QString& s) { return Wide(PathSplitFileName(s.toStdWString())); }},
    {"PathSplitFileNameNoType",
     [](const QString& s) { return Wide(PathSplitFileNameNoType(s.toStdWString())); }},
    {"RemoveSpace", [](const QString& s) { return Wide(RemoveSpace(s)); }},
    {"TextMessageToHtmlMessage", TextMessageToHtmlMessage},
};

TEST(PathAndTextHelpers, Table)
{
    // The cases pin where the helpers differ. Without a dot, ExtractFileExtensionName returns the
    // whole name, while PathFileType returns nothing; the latter also keeps the dot and lowers the
    // case. Only the last suffix is dropped, so "a.tar.gz" leaves "a.tar", and a leading dot
    // starts no suffix. PathSplitDir starts at the last "courseware/" and keeps one component
    // after it, so "courseware/1/courseware/2/p.png" gives "courseware/2"; without that word it
    // returns all before the last slash.
    const TextCase cases[] = {
        {"ExtractFileExtensionName", "a.tar.gz", "gz"},
        {"ExtractFileExtensionName", "README", "README"},
        {"ExtractFileExtensionName", "", ""},
        {"ExtractFileName", "/x/y/a.tar.gz", "a.tar"},
        {"ExtractFileName", "C:\\x\\y.txt", "y"},
        {"ExtractFileName", "/x/README", "README"},
        {"ExtractFileName", "http://h/courseware/12/page1.png", "page1"},
        {"PathFileType", "C:/x/File.PNG", ".png"},
        {"PathFileType", "/a.b/c.JpG", ".jpg"},
        {"PathFileType", ".hidden", ""},
        {"PathFileType", "C:/x/file", ""},
        {"PathSplitDir", "http://h/a/courseware/12/page1.png", "courseware/12"},
        {"PathSplitDir", "courseware/1/courseware/2/p.png", "courseware/2"},
        {"PathSplitDir", "a/courseware/", "courseware"},
        {"PathSplitDir", "http://h/x/y.png", "http://h/x"},
        {"PathSplitDir", "noslash.png", ""},
        {"PathSplitFileName", "/x/y.png", "y.png"},
        {"PathSplitFileName", "C:\\x\\y.png", "y.png"},
        {"PathSplitFileName", "http://h/a\\b/c", "c"},
        {"PathSplitFileName", "y.png", "y.png"},
        {"PathSplitFileNameNoType", "/x/y.tar.gz", "y.tar"},
        {"PathSplitFileNameNoType", "/x/.hidden", ".hidden"},
        {"PathSplitFileNameNoType", "C:\\x\\README", "README"},
        {"RemoveSpace", QString::fromUtf8("1 2\t3\n4\r\n\u30005"), "12345"},
        {"RemoveSpace", QString::fromUtf8(" 中 文 "), QString::fromUtf8("中文")},
        {"TextMessageToHtmlMessage", "a\nb\n", "a</br>b</br>"},
    };
    for (const TextCase& c : cases) {
        // A function name missing from the map makes at() throw, so a mistyped row fails instead
        // of being skipped.
        EXPECT_EQ(kHelpers.at(c.function)(c.input), c.expected)
            << c.function << "(\"" << c.input.toStdString() << "\")";
    }
}

TEST(PathAndTextHelpers, ExractDirectoryCutsAfterLastBackslash)
{
    // The array must be writable, because the path is cut in place. The last backslash is at index
    // 4, which is the return value, and the text ends right after it.
    wchar_t path[] = L"C:\\x\\y.txt";
    EXPECT_EQ(ExractDirectory(path), 4);
    EXPECT_EQ(std::wstring(path), L"C:\\x\\");

    wchar_t plain[] = L"y.txt";
    // Without a backslash the result is -1 and the buffer keeps its text.
    EXPECT_EQ(ExractDirectory(plain), -1);
    EXPECT_EQ(std::wstring(plain), L"y.txt");

    wchar_t empty[] = L"";
    EXPECT_EQ(ExractDirectory(empty), -1);
}

TEST(PathAndTextHelpers, ExtractDirNameIsAbsolute)
{
    EXPECT_EQ(ExtractDirName("/x/y/z.txt"), "/x/y");
    // A relative path is resolved against the current directory.
    EXPECT_EQ(ExtractDirName("sub/z.txt"), QDir::currentPath() + "/sub");
}

TEST(PathAndTextHelpers, PathFileExistsExOnlyForFiles)
{
    const QString folder = test::TestEnvironment::MakeFolder("exists");
    QFile file(folder + "/f.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(PathFileExistsEx(folder + "/f.txt"));
    // The folder does exist, but only files count.
    EXPECT_FALSE(PathFileExistsEx(folder));
    EXPECT_FALSE(PathFileExistsEx(folder + "/missing.txt"));
}

TEST(PathAndTextHelpers, CreateTempDirectoryMakesTheChainOnce)
{
    const QString base = DirectoryManagerImpl().GetUserDataDirPath();
    // Neither "tmp_a" nor "b" has to exist beforehand: the missing parents are made too.
    const std::wstring path = CreateTempDirectory("tmp_a/b");
    EXPECT_EQ(Wide(path), base + "/tmp_a/b");
    EXPECT_TRUE(QDir(Wide(path)).exists());

    // A file of that name counts as existing: nothing is created, the path
    // still comes back.
    QFile blocker(base + "/tmp_file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(Wide(CreateTempDirectory("tmp_file")), base + "/tmp_file");
    EXPECT_TRUE(QFileInfo(base + "/tmp_file").isFile());

    const QString record = Wide(GetRecordFileDirectory());
    EXPECT_EQ(record, base + "/record/" + QDate::currentDate().toString("yyyy_MM_dd"));
    EXPECT_TRUE(QDir(record).exists());
}

TEST(PathAndTextHelpers, ExeDirectoryKeepsTrailingSeparator)
{
    // Qt's applicationDirPath() ends without a separator, so the slash expected here is the
    // helper's own.
    EXPECT_EQ(Wide(GetExeFileDirectory()), QCoreApplication::applicationDirPath() + "/");
    EXPECT_EQ(GetAppPath(), GetExeFileDirectory());
}

}  // namespace
}  // namespace velqo
