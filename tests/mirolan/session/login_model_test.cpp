// The login settings, the reset-password address and the remembered
// accounts' stored form.

#include "mirolan/session/login_model.h"

#include "tests/mirolan/session/login_test_support.h"

#include "libbedrock/url_scrambler.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>

namespace velqo::test {
namespace {

// Runs LoginModel on a configuration written for each case and on the shared table of remembered
// accounts. The first two tests follow the configuration from loaded settings to the finished
// reset address, the last two cover the stored password form and the lookup and saving of
// accounts. Scrambled supplies an address as UrlEncryption writes it, so that a configuration can
// hold it and the plain address can be expected back.
QString Scrambled(const QString& plain)
{
    QString out;
    UrlEncryption(plain, out);
    return out;
}

TEST(LoginModelTest, SettingsComeFromTheLoginGroupOnly)
{
    const QString scrambled = Scrambled(QStringLiteral("http://127.0.0.1:9/reset"));
    struct Case {
        const char* name;
        std::optional<QByteArray> config;  // none: no file
        // True means the file was parsed, not that it held login settings: a valid file without a
        // login group still counts as read.
        bool read;
        std::string address;
        // Optional, so that an absent role differs from role 0. A user group with role = 1 but no
        // login group beside it leaves this unset; with both groups present the role is taken.
        std::optional<int> role;
    };
    const Case cases[] = {
        {"missing", std::nullopt, false, "", std::nullopt},
        {"broken", QByteArray("application : { login : { resetpwd = \"x\";"), false, "", std::nullopt},
        {"no_login_group", QByteArray("application : { user : { role = 1; }; };"), true, "", std::nullopt},
        {"plain", LoginConfig("http://127.0.0.1:9/reset", 5), true, "http://127.0.0.1:9/reset", 5},
        {"no_role", QByteArray("application : { login : { resetpwd = \"http://a/r\"; }; };"), true,
         "http://a/r", std::nullopt},
        {"scrambled",
         QStringLiteral(
             "application : { login : { resetpwd = \"%1\"; }; encrypt : { isencrypt = 1; type = 0; }; "
             "user : { role = 0; }; };")
             .arg(scrambled)
             .toUtf8(),
         true, "http://127.0.0.1:9/reset", 0},
        {"scrambled_other_type",
         QByteArray(
             "application : { login : { resetpwd = \"http://a/r\"; }; encrypt : { isencrypt = 1; type = 1; "
             "}; };"),
         true, "http://a/r", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a configuration the folder is created but no file is put in it, so the path
        // names a missing file in an existing folder.
        const std::string path = c.config
                                     ? WriteLoginConfig(c.name, *c.config)
                                     : TestEnvironment::MakeFolder(c.name).toStdString() + "/mirolan.cfg";
        LoginModel model(path);
        // Fresh for each case, so a failed load has to leave the address empty and the role unset.
        LoginSettings settings;
        EXPECT_EQ(model.LoadLoginSettings(settings), c.read);
        EXPECT_EQ(settings.reset_address, c.address);
        EXPECT_EQ(settings.role, c.role);
    }
}

TEST(LoginModelTest, ResetAddressNamesTheUserTypeOfTheRoleAndAFreshDevice)
{
    // The first group may be empty, which happens without a file: the result then starts at the
    // question mark. The device id must be a braced GUID in upper-case hex.
    static const QRegularExpression kAddress(QStringLiteral(
        "^(.*)\\?deviceType=PC&userType=(\\w+)&deviceId=(\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\})$"));
    struct Case {
        const char* name;
        std::optional<QByteArray> config;
        const char* address;
        const char* user_type;
    };
    // Role 1 gives student and role 5 gives patriarch; the other roles here, and a missing role,
    // fall back to teacher.
    const Case cases[] = {
        {"teacher", LoginConfig("http://r/p", 0), "http://r/p", "teacher"},
        {"student", LoginConfig("http://r/p", 1), "http://r/p", "student"},
        {"monitor", LoginConfig("http://r/p", 2), "http://r/p", "teacher"},
        {"adviser", LoginConfig("http://r/p", 3), "http://r/p", "teacher"},
        {"head", LoginConfig("http://r/p", 4), "http://r/p", "teacher"},
        {"support", LoginConfig("http://r/p", 5), "http://r/p", "patriarch"},
        {"no_role", QByteArray("application : { login : { resetpwd = \"http://r/p\"; }; };"), "http://r/p",
         "teacher"},
        {"no_file", std::nullopt, "", "teacher"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.config
                                     ? WriteLoginConfig(QStringLiteral("reset_") + c.name, *c.config)
                                     : TestEnvironment::MakeFolder(c.name).toStdString() + "/mirolan.cfg";
        LoginModel model(path);
        const QString first = model.GetResetPasswordUrl();
        const QRegularExpressionMatch match = kAddress.match(first);
        // Stops the test on a mismatch, since the captures compared below would all be empty.
        ASSERT_TRUE(match.hasMatch()) << first.toStdString();
        EXPECT_EQ(match.captured(1), c.address);
        EXPECT_EQ(match.captured(2), c.user_type);
        // A second call on the same model must produce another device id, so the id is made per
        // call and not kept in the model.
        EXPECT_NE(kAddress.match(model.GetResetPasswordUrl()).captured(3), match.captured(3));
    }
}

TEST(LoginModelTest, PasswordsAreKeptAsUtf8OnlyWhenRemembered)
{
    // The Chinese characters and the emoji do not fit Latin-1, so they survive the round trip only
    // through UTF-8. The null string passes whether decoding gives null or empty, because QString
    // compares the two as equal.
    for (const QString& password : {QStringLiteral("teacher123"), QStringLiteral("pässwörd"),
                                    QStringLiteral("密码Ab1"), QStringLiteral("emoji😀"), QString()}) {
        SCOPED_TRACE(password.toStdString());
        const std::string stored = EncodeRememberedPassword(password, true);
        EXPECT_EQ(DecodeRememberedPassword(stored), password);
        EXPECT_EQ(EncodeRememberedPassword(password, false), "");
    }
    // An ASCII password has one stored form in the Latin-1 and the UTF-8
    // encodings: rows written by earlier clients read back unchanged.
    EXPECT_EQ(EncodeRememberedPassword(QStringLiteral("teacher123"), true),
              QByteArray("teacher123").toBase64().toStdString());

    // The flag is compared as text with exactly "1". Nothing is trimmed or converted to a number,
    // so " 1" and "11" count as not remembered.
    for (const char* remember : {"1", "0", "x", "", " 1", "11", "true"}) {
        MirolanUser row;
        row.remember = remember;
        EXPECT_EQ(IsPasswordRemembered(row), std::string(remember) == "1") << remember;
    }
}

TEST(LoginModelTest, TheNewestRememberedAccountOfTheRoleIsFound)
{
    ClearRememberedAccounts();
    Remember("13800000001", "", "0", 0, 1000);
    Remember("13800000009", "", "0", 0, 3000);
    // The newest row of all belongs to the other role. A lookup that ignored the role would return
    // this account instead of 13800000009.
    Remember("13900000002", "", "0", 1, 5000);
    LoginModel model(WriteLoginConfig("find_last", LoginConfig("", 0)));
    MirolanUser teacher;
    // The user type is the search key going in; the same object receives the row that is found.
    teacher.usertype = "0";
    ASSERT_TRUE(model.FindLastUser(teacher));
    EXPECT_EQ(teacher.account, "13800000009");
    MirolanUser staff;
    staff.usertype = "3";
    EXPECT_FALSE(model.FindLastUser(staff));

    // Saving keeps one row per account and role.
    MirolanUser again = teacher;
    // Reuses the account of the oldest row with the same role. Saving must replace that row,
    // moving its time from 1000 to 9000 and making it the newest, while the table stays at three
    // rows.
    again.account = "13800000001";
    again.timestamp = 9000;
    model.SaveUser(again);
    // Cleared so that the account checked next can come only from the lookup, not from the earlier
    // result.
    teacher = MirolanUser();
    teacher.usertype = "0";
    ASSERT_TRUE(model.FindLastUser(teacher));
    EXPECT_EQ(teacher.account, "13800000001");
    EXPECT_EQ(RememberedAccounts().size(), 3u);
}

}  // namespace
}  // namespace velqo::test
