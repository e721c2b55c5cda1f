/*
 * Exercises the stub server from a real client socket: a round trip of bytes, a close from the
 * server's side, and a refused connection on a port without a listener.
 */
#include "tests/support/tcp_stub.h"

#include "tests/support/wait_until.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace velqo::test {
namespace {

TEST(TcpStub, CarriesBytesBothWaysAndCloses)
{
    TcpStub stub;
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, stub.Port());
    ASSERT_TRUE(client.waitForConnected(2000));
    ASSERT_TRUE(stub.WaitForConnections(1));

    // Nine bytes are four, a NUL and four; without the explicit length the text would end at
    // "ping".
    client.write("ping\0tail", 9);
    client.flush();
    ASSERT_TRUE(stub.WaitForReceived(9));
    EXPECT_EQ(stub.Received(), QByteArray("ping\0tail", 9));

    stub.Write("pong");
    QByteArray got;
    // TCP may deliver the reply in pieces, so they are gathered.
    EXPECT_TRUE(WaitUntil([&] {
        got += client.readAll();
        return got == "pong";
    }));

    stub.CloseClients();
    EXPECT_TRUE(WaitUntil([&] { return client.state() == QAbstractSocket::UnconnectedState; }));
}

TEST(TcpStub, UnusedPortRefusesConnections)
{
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, TcpStub::UnusedPort());
    EXPECT_FALSE(client.waitForConnected(2000));
    EXPECT_EQ(client.error(), QAbstractSocket::ConnectionRefusedError);
}

}  // namespace
}  // namespace velqo::test
