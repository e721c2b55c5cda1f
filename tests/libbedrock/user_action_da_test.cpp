#include "tests/support/test_environment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace velqo {
namespace {

// Runs the recording child in folder and returns the packets it left in name.
QJsonArray RunChild(const QString& folder, const QString& userid, const QString& name,
                    QByteArray* raw = nullptr)
{
    QProcess child;
    child.setWorkingDirectory(folder);
    child.start(USER_ACTION_CHILD, {userid});
    EXPECT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0);
    QFile file(folder + "/" + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    const QByteArray bytes = file.readAll();
    if (raw)
        *raw = bytes;
    return QJsonDocument::fromJson(bytes).array();
}

QJsonObject Data(const QJsonArray& packets, int i)
{
    return packets.at(i).toObject()["data"].toObject();
}

TEST(UserActionLog, WrittenAtExitWithLaggingState)
{
    const QString folder = test::TestEnvironment::MakeFolder("actions");
    QFile stale(folder + "/1001.json");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("left by an earlier run");
    stale.close();

    const qint64 before = QDateTime::currentSecsSinceEpoch();
    QByteArray raw;
    const QJsonArray packets = RunChild(folder, "1001", "1001.json", &raw);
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
    EXPECT_FALSE(QFile::exists(folder + "/other.json"));
}

TEST(UserActionLog, UserIdCannotNameAPathOutsideTheFolder)
{
    const QString root = test::TestEnvironment::MakeFolder("actions-unsafe");
    const QString folder = root + "/cwd";
    QDir().mkpath(folder);
    const QJsonArray packets = RunChild(folder, "../escape", "___escape.json");
    EXPECT_EQ(packets.size(), 7);
    EXPECT_EQ(packets.at(0).toObject()["userid"].toString(), "../escape");
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"cwd"});
}

}  // namespace
}  // namespace velqo
