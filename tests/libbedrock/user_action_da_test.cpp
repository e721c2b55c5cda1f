#include "tests/support/test_environment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace velqo {
namespace {

// Runs the recording child in folder with the user data of appdata; what it
// wrote to standard error.
QString RunChildIn(const QString& folder, const QString& appdata, const QString& userid)
{
    QProcess child;
    child.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("APPDATA"), appdata);
    child.setProcessEnvironment(environment);
    child.start(USER_ACTION_CHILD, {userid});
    EXPECT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0);
    return QString::fromUtf8(child.readAllStandardError());
}

// Runs the child and returns the packets it left in name, in the user data
// folder (the program's folder below appdata).
QJsonArray RunChild(const QString& folder, const QString& appdata, const QString& userid, const QString& name,
                    QByteArray* raw = nullptr)
{
    EXPECT_EQ(RunChildIn(folder, appdata, userid), QString());
    QFile file(appdata + "/mirolan/" + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    const QByteArray bytes = file.readAll();
    if (raw)
        *raw = bytes;
    return QJsonDocument::fromJson(bytes).array();
}

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

QJsonObject Data(const QJsonArray& packets, int i)
{
    return packets.at(i).toObject()["data"].toObject();
}

TEST(UserActionLog, WrittenAtExitWithLaggingStateIntoTheUserDataFolder)
{
    const QString folder = test::TestEnvironment::MakeFolder("actions");
    const QString appdata = test::TestEnvironment::MakeFolder("actions-appdata");
    ASSERT_TRUE(QDir().mkpath(appdata + "/mirolan"));
    QFile stale(appdata + "/mirolan/1001.json");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("left by an earlier run");
    stale.close();

    const qint64 before = QDateTime::currentSecsSinceEpoch();
    QByteArray raw;
    const QJsonArray packets = RunChild(folder, appdata, "1001", "1001.json", &raw);
    // Nothing in the folder the program was started in.
    EXPECT_EQ(Entries(folder), QStringList());
    ASSERT_EQ(packets.size(), 7);
    EXPECT_FALSE(raw.contains(' ') || raw.contains('\n'));
    EXPECT_TRUE(
        raw.startsWith("[{\"data\":{\"action\":2,\"currentpageID\":5,\"ext\":\"first\","
                       "\"hasext\":true,\"lastpageID\":0},\"datatype\":0,\"sequence\":\"0\","));

    for (int i = 0; i < packets.size(); ++i) {
        const QJsonObject packet = packets.at(i).toObject();
        EXPECT_EQ(packet["sequence"].toString(), QString::number(i));
        EXPECT_EQ(packet["userid"].toString(), "1001");
        EXPECT_EQ(packet["version"].toString(), "2.0.1.0");
        EXPECT_GE(packet["timestamp"].toString().toLongLong(), before);
        EXPECT_EQ(packet["datatype"].toInt(), i < 3 ? 0 : 1);
    }
    // Pages 5, 7, 9.
    EXPECT_EQ(Data(packets, 0)["lastpageID"].toInt(), 0);
    EXPECT_EQ(Data(packets, 1)["lastpageID"].toInt(), 0);
    EXPECT_EQ(Data(packets, 2)["lastpageID"].toInt(), 5);
    EXPECT_EQ(Data(packets, 2)["currentpageID"].toInt(), 9);
    EXPECT_TRUE(Data(packets, 1)["ext"].isNull());
    EXPECT_FALSE(Data(packets, 1)["hasext"].toBool());
    // Button 11 on page 9.
    EXPECT_EQ(Data(packets, 3)["pageID"].toInt(), 9);
    EXPECT_EQ(Data(packets, 3)["buttonID"].toInt(), 11);
    EXPECT_EQ(Data(packets, 3)["lastbuttonID"].toInt(), 0);
    // Extended buttons 3 and 4.
    EXPECT_EQ(Data(packets, 4)["buttonExID"].toInt(), 0);
    EXPECT_EQ(Data(packets, 4)["lastbuttonExID"].toInt(), 0);
    EXPECT_EQ(Data(packets, 4)["buttonID"].toInt(), 11);
    EXPECT_EQ(Data(packets, 5)["buttonExID"].toInt(), 3);
    EXPECT_EQ(Data(packets, 5)["lastbuttonExID"].toInt(), 0);
    // Button 12 after the second GetDAInstance.
    EXPECT_EQ(Data(packets, 6)["lastbuttonID"].toInt(), 0);
    EXPECT_EQ(Data(packets, 6)["ext"].toString(), "x");
    EXPECT_FALSE(QFile::exists(appdata + "/mirolan/other.json"));
}

TEST(UserActionLog, UserIdCannotNameAPathOutsideTheFolder)
{
    const QString root = test::TestEnvironment::MakeFolder("actions-unsafe");
    const QString folder = root + "/cwd";
    QDir().mkpath(folder);
    const QJsonArray packets = RunChild(folder, root, "../escape", "___escape.json");
    EXPECT_EQ(packets.size(), 7);
    EXPECT_EQ(packets.at(0).toObject()["userid"].toString(), "../escape");
    EXPECT_EQ(Entries(root), (QStringList{"cwd", "mirolan"}));
    EXPECT_EQ(Entries(root + "/mirolan"), QStringList{"___escape.json"});
}

// A log that cannot be written is said so, not silently lost.
TEST(UserActionLog, AFailedWriteIsReported)
{
    const QString folder = test::TestEnvironment::MakeFolder("actions-unwritable");
    QFile in_the_way(folder + "/mirolan");
    ASSERT_TRUE(in_the_way.open(QIODevice::WriteOnly));
    in_the_way.close();
    const QString said = RunChildIn(folder, folder, "1001");
    EXPECT_TRUE(said.contains(QStringLiteral("1001.json could not be written"))) << said.toStdString();
}

}  // namespace
}  // namespace velqo
