/*
 * Checks how GetProductVersionInfo finds a version stored in a file's bytes behind a marker
 * prefix. Marker() builds such a record and VersionOfFile() writes chosen bytes to a new file, so
 * a case controls exactly what is scanned. One test reads the real build instead. An empty result
 * stands for no valid marker, a missing file or a folder.
 */
#include "libbedrock/version_info.h"

#include "product_version.h"
#include "tests/support/test_environment.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace velqo {
namespace {

// The marker is put together at run time so this test's own binary holds no
// complete marker other than the build's.
std::string Marker(const std::string& version)
{
    // The terminator is added as a counted one-character string, because appending "\0" as a C
    // string would add nothing.
    return std::string(MIROLAN_VERSION_MARKER_PREFIX) + version + std::string(1, '\0');
}

std::wstring VersionOfFile(const std::string& content)
{
    static int counter = 0;
    const QString path = test::TestEnvironment::MakeFolder("version") + "/file" + QString::number(++counter);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content.data(), qint64(content.size()));
    file.close();
    return GetProductVersionInfo(path.toStdWString());
}

TEST(ProductVersion, ReadsTheBuildMarker)
{
    const std::wstring expected = QString(MIROLAN_PRODUCT_VERSION).toStdWString();
    EXPECT_EQ(GetProductVersionInfo(L""), expected);

    // dladdr gives the path of the binary that holds the reader's own code, and returns 0 on
    // failure.
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&GetProductVersionInfo), &info), 0);
    EXPECT_EQ(GetProductVersionInfo(QString(info.dli_fname).toStdWString()), expected);
}

TEST(ProductVersion, FindsTheFirstValidMarker)
{
    const std::string prefix = MIROLAN_VERSION_MARKER_PREFIX;
    // The count of 12 keeps the embedded zeros: 1 + 3 + 2 + 6 bytes. The literal is split because
    // E is a hex digit and would join the \x7f escape.
    const std::string junk(
        "\x7f"
        "ELF\0\0binary",
        12);
    // Missing parts become zero, leading zeros are dropped, and 65535 is accepted while 70000 is
    // not.
    const struct {
        std::string content;
        std::wstring version;
    } cases[] = {
        {junk + Marker("3.4.5.6") + junk, L"3.4.5.6"},
        // The prefix alone (as the reader's own text) and broken versions are passed over.
        {junk + prefix + std::string(1, '\0') + Marker("1..2") + Marker("1.2.3.4.5") + Marker("70000.1.1.1") +
             prefix + "1.2.3.4abc" + std::string(1, '\0') + Marker("9.8.7.6"),
         L"9.8.7.6"},
        {Marker("2.1"), L"2.1.0.0"},
        {Marker("007.1.0.65535"), L"7.1.0.65535"},
        {junk + prefix + "1.2.3.4", L""},  // no terminator before the end
        {junk + Marker(".1.2.3"), L""},
        {junk + Marker("1.2.3."), L""},
        {junk, L""},
        {"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionOfFile(c.content), c.version) << QString::fromStdWString(c.version).toStdString();
}

TEST(ProductVersion, MissingFileOrFolderGivesEmpty)
{
    const QString folder = test::TestEnvironment::MakeFolder("version_missing");
    EXPECT_EQ(GetProductVersionInfo((folder + "/nothing.so").toStdWString()), L"");
    EXPECT_EQ(GetProductVersionInfo(folder.toStdWString()), L"");
}

}  // namespace
}  // namespace velqo
