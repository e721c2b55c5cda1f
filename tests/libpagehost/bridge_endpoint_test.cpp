// The program side of the page channel: events held while a document comes
// up, and what happens to them when it announces itself.
#include "platform/cefview/bridge_endpoint.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace velqo::test {
namespace {

QVariantMap Args(int n)
{
    return {{QStringLiteral("args"), QString::number(n)}};
}

TEST(BridgeEndpointTest, HeldEventsKeepTheLatestAndGoOnlyToAnAllowedDocument)
{
    const int sent = BridgeEndpoint::kMaxHeldEvents + 500;
    for (const bool allowed : {true, false}) {
        BridgeEndpoint endpoint(
            nullptr, nullptr, [allowed] { return allowed; }, nullptr);
        QSignalSpy delivered(&endpoint, &BridgeEndpoint::eventBroadcast);
        for (int i = 0; i < sent; ++i)
            endpoint.SendEvent(QStringLiteral("uploadPercent"), Args(i));
        EXPECT_EQ(delivered.count(), 0);
        endpoint.ready();
        if (!allowed) {
            EXPECT_EQ(delivered.count(), 0);
            continue;
        }
        ASSERT_EQ(delivered.count(), BridgeEndpoint::kMaxHeldEvents);
        EXPECT_EQ(delivered.first().at(1).toMap(), Args(sent - BridgeEndpoint::kMaxHeldEvents));
        EXPECT_EQ(delivered.last().at(1).toMap(), Args(sent - 1));
        // Once up, events go straight through; a new document holds again.
        endpoint.SendEvent(QStringLiteral("uploadPercent"), Args(-1));
        EXPECT_EQ(delivered.count(), BridgeEndpoint::kMaxHeldEvents + 1);
        endpoint.ResetDocument();
        endpoint.SendEvent(QStringLiteral("uploadPercent"), Args(-2));
        EXPECT_EQ(delivered.count(), BridgeEndpoint::kMaxHeldEvents + 1);
    }
}

}  // namespace
}  // namespace velqo::test
