// Makes the application thread's network manager, uses it for one exchange
// with the URL given, then destroys the application object. Exit code 0
// when the manager went while the application object still stood, 1 when
// it went later, 2 when it never went.
#include "libcomms/network_exchange.h"
#include "libcomms/thread_network.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

#include <cstdio>

int main(int argc, char** argv)
{
    bool destroyed = false;
    bool application_stood = false;
    {
        QCoreApplication app(argc, argv);
        QObject::connect(velqo::ThreadNetwork::Manager(), &QObject::destroyed, [&] {
            destroyed = true;
            application_stood = QCoreApplication::instance() != nullptr;
        });
        const velqo::ExchangeOutcome outcome = velqo::NetworkExchange::Get(
            QUrl(QString::fromLocal8Bit(argc > 1 ? argv[1] : "")), velqo::Redirects::kRefuse);
        std::printf("status %d\n", outcome.status);
    }
    if (!destroyed)
        return 2;
    return application_stood ? 0 : 1;
}
