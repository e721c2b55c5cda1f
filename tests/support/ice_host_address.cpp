/*
 * Walks the network interfaces that are up and not loopback, and stops at the first usable IPv4
 * address.
 */
#include "tests/support/ice_host_address.h"

#include <QNetworkInterface>

namespace velqo::test {

bool HasIceHostAddress()
{
    for (const QNetworkInterface& face : QNetworkInterface::allInterfaces()) {
        const auto flags = face.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : face.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && !entry.ip().isLoopback())
                return true;
    }
    return false;
}

}  // namespace velqo::test
