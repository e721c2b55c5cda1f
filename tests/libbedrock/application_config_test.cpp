/*
 * Checks the reading of the role and the running flag from the configuration file, and the writing
 * of that flag. A table of file contents drives one parameterized test that reads both values,
 * sets the flag and reads again; two single tests cover a file without the run group and the free
 * functions. The table cases work in a folder from the test environment, while the free functions
 * use the program folder.
 */
#include "libbedrock/application_config.h"

#include "tests/support/test_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

namespace velqo {
namespace {

// One file content with the values expected before and after a single SetRunning call. A role of
// -1 is what an absent or non-integer role gives, though other negative roles such as -7 are
// passed through.
struct ConfigCase {
    const char* name;
    std::optional<QByteArray> content;  // nullopt: no file at all
    int32_t role;
    bool running;
    int32_t set_value;
    bool set_result;
    bool running_after;
    // False means only that the bytes are not compared, not that they must differ.
    bool left_unchanged;  // byte for byte, after the set
};

const char kGood[] =
    "application :\n{\n  user :\n  {\n    role = 3;\n  };\n  run :\n  {\n    isrun = 1;\n  };\n};\n";

// In these rows the set result equals the flag read afterwards, so false has two meanings: the
// flag could not be stored, or a value of 0 or below was. Setting 5 gives true, setting 0 or -1
// gives false. Only an existing integer isrun is changed.
const ConfigCase kCases[] = {
    {"missing file", std::nullopt, -1, false, 1, false, false, true},
    {"parse error", QByteArray("application : { user : { role = 3; }; "), -1, false, 1, false, false, true},
    {"good file, set 1", QByteArray(kGood), 3, true, 1, true, true, false},
    {"good file, set 0 stores 0", QByteArray(kGood), 3, true, 0, false, false, false},
    {"negative role kept", QByteArray("application : { user : { role = -7; }; run : { isrun = 0; }; };"), -7,
     false, 5, true, true, false},
    {"role as string", QByteArray("application : { user : { role = \"3\"; }; run : { isrun = 0; }; };"), -1,
     false, 1, true, true, false},
    {"role as float", QByteArray("application : { user : { role = 3.0; }; run : { isrun = 2; }; };"), -1,
     true, -1, false, false, false},
    {"no user group", QByteArray("application : { run : { isrun = 1; }; };"), -1, true, 1, true, true, false},
    {"isrun as string is never written",
     QByteArray("application : { user : { role = 1; }; run : { isrun = \"1\"; }; };"), 1, false, 1, false,
     false, true},
    {"isrun missing is never added", QByteArray("application : { user : { role = 1; }; run : { }; };"), 1,
     false, 1, false, false, true},
};

class ApplicationConfigTest : public ::testing::TestWithParam<ConfigCase> {};

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_P(ApplicationConfigTest, ReadsAndWritesTheTwoSwitches)
{
    const ConfigCase& c = GetParam();
    const QString path = test::TestEnvironment::MakeFolder(QStringLiteral("config")) + "/mirolan.cfg";
    if (c.content) {
        // The file object lives in this inner block, so it is closed and its content flushed
        // before the configuration is read.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*c.content);
    }
    const ApplicationConfigFile config(path.toStdString());

    EXPECT_EQ(config.Role(), c.role);
    EXPECT_EQ(config.IsRunning(), c.running);
    EXPECT_EQ(config.SetRunning(c.set_value), c.set_result);
    // The same object is asked again, so the new value must be visible without building another
    // one.
    EXPECT_EQ(config.IsRunning(), c.running_after);
    EXPECT_EQ(config.Role(), c.role) << "the set must leave the role as it was";
    EXPECT_EQ(QFile::exists(path), c.content.has_value()) << "a missing file is never created";
    if (c.left_unchanged && c.content) {
        EXPECT_EQ(ReadAll(path), *c.content);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ApplicationConfigTest, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.name;
    // Test names can't hold spaces or punctuation, so "good file, set 1" becomes good_file__set_1.
    // Row names must stay distinct after this replacement. The cast is needed because isalnum is
    // undefined for negative char values.
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

TEST(ApplicationConfig, GroupRunAbsentKeepsEverySettingAndLeavesNoTemporaryFile)
{
    const QString folder = test::TestEnvironment::MakeFolder(QStringLiteral("norun"));
    const QString path = folder + "/mirolan.cfg";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("application : { user : { role = 4; }; api : { login = \"http://x/\"; }; };");
    file.close();

    EXPECT_FALSE(ApplicationConfigFile(path.toStdString()).SetRunning(1));

    const QByteArray after = ReadAll(path);
    // Fragments are compared instead of bytes, so the layout may change but the settings may not.
    EXPECT_TRUE(after.contains("role = 4;"));
    EXPECT_TRUE(after.contains("login = \"http://x/\";"));
    EXPECT_FALSE(after.contains("isrun"));
    EXPECT_EQ(ApplicationConfigFile(path.toStdString()).Role(), 4);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("mirolan.cfg")});
}

TEST(ApplicationConfig, FreeFunctionsUseTheFileInTheProgramFolder)
{
    const QString path = QCoreApplication::applicationDirPath() + "/mirolan.cfg";
    ASSERT_EQ(ApplicationConfigFile::DefaultPath(), path.toStdString());
    // An ASSERT leaves the test at once, so an existing file is not touched by the write below.
    ASSERT_FALSE(QFile::exists(path)) << "a leftover file would be overwritten";
    EXPECT_EQ(GetApplicationRole(), -1);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kGood);
    file.close();
    EXPECT_EQ(GetApplicationRole(), 3);
    // The false result goes with the stored 0, so the flag is read back as well. The && keeps the
    // order: first set, then read.
    EXPECT_TRUE(SetApplicationRunning(0) == false && !IsApplicationRunning());
    EXPECT_TRUE(SetApplicationRunning(2) && IsApplicationRunning());
    // Without this, the check for a leftover file would stop the next run.
    QFile::remove(path);
}

}  // namespace
}  // namespace velqo
