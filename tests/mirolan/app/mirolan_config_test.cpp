/*
 * Runs Mirolan::LoadFile over a table of small configuration texts and checks its return value and
 * the role separately. The two are independent: a file that parses but holds no usable role still
 * counts as loaded and leaves the caller's role as it was. IsClientRole is then checked as the
 * separate range test, since loading accepts numbers outside it.
 */
#include "mirolan/app/mirolan_config.h"

#include "tests/support/test_environment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace velqo {
namespace {

TEST(MirolanConfigTest, LoadReportsReadingAndParsingAndTakesTheRoleWhenThereIsOne)
{
    struct Case {
        const char* name;
        const char* text;  // nullptr: no file
        bool loaded;
        // The role expected after the call. 42 appears in no text, so seeing it again proves that
        // the argument was left untouched.
        int role;  // starting from 42
    };
    const Case cases[] = {
        {"missing", nullptr, false, 42},
        {"broken", "application : { user : { role = 3; ", false, 42},
        {"not libconfig", "<html>oops</html>", false, 42},
        {"empty", "", true, 42},
        {"no user group", "application : { run : { isrun = 0; }; };", true, 42},
        {"user group without role", "application : { user : { }; };", true, 42},
        {"role as text", "application : { user : { role = \"3\"; }; };", true, 42},
        {"no role (-1)", "application : { user : { role = -1; }; };", true, -1},
        {"role 7", "application : { user : { role = 7; }; };", true, 7},
        {"role 3", "application : { user : { role = 3; }; };", true, 3},
        {"role 0 beside other groups",
         "application : { api : { req_login = \"http://127.0.0.1:1/\"; }; user : { role = 0; }; };", true, 0},
    };
    const QString folder = test::TestEnvironment::MakeFolder("mirolan_config");
    for (const Case& c : cases) {
        const QString path = folder + "/" + c.name + ".cfg";
        // An empty text is still a non-null pointer, so "empty" creates a zero-byte file that
        // loads, while "missing" creates none and fails.
        if (c.text) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.text);
        }
        int role = 42;
        EXPECT_EQ(Mirolan::LoadFile(QFile::encodeName(path).toStdString(), role), c.loaded) << c.name;
        EXPECT_EQ(role, c.role) << c.name;
    }
}

TEST(MirolanConfigTest, OnlyTheSixRolesOfTheClientAreKnown)
{
    for (int role = -2; role <= 7; ++role)
        EXPECT_EQ(IsClientRole(role), role >= 0 && role <= 5) << role;
}

}  // namespace
}  // namespace velqo
