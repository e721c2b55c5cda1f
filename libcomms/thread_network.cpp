#include "libcomms/thread_network.h"

#include "libbedrock/program_end.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QThread>

#include <memory>

namespace velqo {

namespace {

// Cookies stay out of a manager shared by unrelated exchanges.
class NoCookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
};

// Normally emptied on its own thread before the thread or the application
// ends; a manager still here when a thread ends after the application
// object is gone is left alone, as Qt can no longer take it down cleanly.
struct Holder {
    std::unique_ptr<QNetworkAccessManager> manager;
    ~Holder()
    {
        if (QCoreApplication::instance() == nullptr)
            (void)manager.release();
    }
};

thread_local Holder t_holder;

// The application object a release at its destruction is registered for.
QCoreApplication* g_registered_for = nullptr;

void ReleaseApplicationThread()
{
    g_registered_for = nullptr;
    ThreadNetwork::Release();
}

}  // namespace

QNetworkAccessManager* ThreadNetwork::Manager()
{
    if (t_holder.manager)
        return t_holder.manager.get();
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr)
        return nullptr;
    t_holder.manager = std::make_unique<QNetworkAccessManager>();
    t_holder.manager->setCookieJar(new NoCookieJar(t_holder.manager.get()));
    // The application thread's manager goes while the application object
    // still stands (once per application object: Qt keeps no duplicates out).
    if (QThread::currentThread() == app->thread() && g_registered_for != app) {
        g_registered_for = app;
        ProgramEnd::Add(ProgramEnd::Stage::kNetwork, "network manager", [](int) {
            ReleaseApplicationThread();
            return true;
        });
    }
    return t_holder.manager.get();
}

void ThreadNetwork::Release()
{
    t_holder.manager.reset();
}

bool ThreadNetwork::HasManager()
{
    return t_holder.manager != nullptr;
}

}  // namespace velqo
