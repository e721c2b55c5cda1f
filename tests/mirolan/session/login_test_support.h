/*
 * Seeds, empties and reads back the table of remembered accounts, and writes small login
 * configuration files, so that a login test can set its starting state and look at the result. The
 * account helpers share one database through the connection name of UserDao. RememberedAccounts()
 * does not create the table, so it has to follow something that has, such as
 * ClearRememberedAccounts() or Remember().
 */
#pragma once

// The remembered-account table and configuration files of the login tests.

#include "libbedrock/mirolan_user.h"
#include "libbedrock/user_dao.h"
#include "tests/support/test_environment.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <vector>

namespace velqo::test {

inline void ClearRememberedAccounts()
{
    UserDao users;
    // A failed assertion returns from this helper alone; the calling test goes on.
    ASSERT_TRUE(users.Connect());
    users.CreateTable();
    QSqlQuery query(QSqlDatabase::database(UserDao::ConnectionName()));
    ASSERT_TRUE(query.exec(QStringLiteral("DELETE FROM mirolan_user")));
}

inline void Remember(const std::string& account, const std::string& stored_password,
                     const std::string& remember, int role, int64_t timestamp)
{
    UserDao users;
    ASSERT_TRUE(users.Connect());
    users.CreateTable();
    MirolanUser row;
    row.account = account;
    row.password = stored_password;
    row.remember = remember;
    row.usertype = std::to_string(role);
    row.timestamp = timestamp;
    users.Insert(row);
}

inline std::vector<MirolanUser> RememberedAccounts()
{
    std::vector<MirolanUser> rows;
    UserDao users;
    // ASSERT_TRUE needs a void function, so this one, which returns the rows, records a failure
    // and continues.
    EXPECT_TRUE(users.Connect());
    QSqlQuery query(QSqlDatabase::database(UserDao::ConnectionName()));
    // The timestamp sets the order, oldest first, but is not read into the rows.
    EXPECT_TRUE(query.exec(QStringLiteral(
        "SELECT account, password, remember, usertype, autouser, icon FROM mirolan_user ORDER BY timestamp")));
    while (query.next()) {
        MirolanUser row;
        row.account = query.value(0).toString().toStdString();
        row.password = query.value(1).toString().toStdString();
        row.remember = query.value(2).toString().toStdString();
        row.usertype = query.value(3).toString().toStdString();
        row.autouser = query.value(4).toString().toStdString();
        row.icon = query.value(5).toString().toStdString();
        rows.push_back(row);
    }
    return rows;
}

// A "mirolan.cfg" of the given text in a fresh folder; its path.
inline std::string WriteLoginConfig(const QString& name, const QByteArray& text)
{
    const QString path = TestEnvironment::MakeFolder(name) + QStringLiteral("/mirolan.cfg");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    // The file is flushed and closed as this function returns, so the caller can read it at once.
    return path.toStdString();
}

inline QByteArray LoginConfig(const QString& reset_address, int role)
{
    return QStringLiteral(
               "application:\n{\n  login:\n  {\n    resetpwd = \"%1\";\n  };\n  user:\n  {\n    role = %2;\n"
               "  };\n};\n")
        .arg(reset_address)
        .arg(role)
        .toUtf8();
}

}  // namespace velqo::test
