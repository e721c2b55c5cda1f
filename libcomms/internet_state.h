#pragma once

// Tells whether the internet is reachable: each started monitor thread
// resolves a public host name once per period and reports every outcome.

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace velqo {

class InternetState : public QObject {
    Q_OBJECT

public:
    static constexpr int kDefaultPeriodMs = 5000;
    static const char* const kDefaultProbeHost;

    static InternetState* GetInstance();

    explicit InternetState(QString probe_host = QString::fromLatin1(kDefaultProbeHost),
                           int period_ms = kDefaultPeriodMs);
    // Stops and joins every monitor thread, so none outlives the instance.
    ~InternetState() override;

    // Adds one monitor thread; returns at once.
    void start();
    // Stops every monitor thread after its current lookup, and any started
    // later at once.
    void exit();

signals:
    void SigInternetState(bool reachable);

private:
    void Monitor();
    // Sleeps one period; false when stopped meanwhile.
    bool Pause();

    const QString probe_host_;
    const int period_ms_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::thread> threads_;
};

}  // namespace velqo
