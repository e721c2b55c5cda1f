// devserver writes a TURN relay's files for a deployment; coturn started
// from them takes the credentials made with the same secret and no others.
#include "tests/support/dev_server_process.h"
#include "tests/support/turn_probe.h"
#include "tools/turnaccess/turn_credentials.h"
#include "tools/turnaccess/turn_files.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>

namespace velqo::test {
namespace {

TEST(DevServerTurn, WritesARelaysFilesThatTakeOnlyItsCredentials)
{
    QTemporaryDir temporary(QStringLiteral("/tmp/mirolan-written-turn-XXXXXX"));
    ASSERT_TRUE(temporary.isValid());
    const QString folder = temporary.path();
    EXPECT_NE(QProcess::execute(DevServerProcess::Program(), {QStringLiteral("--write-turn"), folder}), 0)
        << "a relay without a secret";
    int port = 0;
    {
        QUdpSocket free_port;
        ASSERT_TRUE(free_port.bind(QHostAddress(QHostAddress::LocalHost), 0));
        port = free_port.localPort();
    }
    ASSERT_EQ(QProcess::execute(DevServerProcess::Program(),
                                {QStringLiteral("--write-turn"), folder, QStringLiteral("--turn-secret"),
                                 QStringLiteral("deployment-secret"), QStringLiteral("--turn-listen"),
                                 QStringLiteral("127.0.0.1:%1").arg(port)}),
              0);
    QProcess relay;
    relay.start(QStringLiteral("/usr/bin/turnserver"),
                {"-c", QString::fromStdString(turnaccess::TurnFiles(folder.toStdString()).ConfigPath())});
    ASSERT_TRUE(relay.waitForStarted());
    const TurnProbe probe("127.0.0.1", port);
    bool answered = false;
    for (int attempt = 0; attempt < 50 && !answered; ++attempt)
        answered = probe.Answers(100);
    ASSERT_TRUE(answered);
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    const auto good =
        turnaccess::TurnCredentials::Issue("deployment-secret", "1001", now, std::chrono::minutes(5));
    const auto other = turnaccess::TurnCredentials::Issue("guessed", "1001", now, std::chrono::minutes(5));
    EXPECT_EQ(probe.Allocate(good.username, good.password), 0);
    EXPECT_EQ(probe.Allocate(other.username, other.password), 401);
    relay.terminate();
    relay.waitForFinished(5000);
}

}  // namespace
}  // namespace velqo::test
