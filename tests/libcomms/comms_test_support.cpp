/*
 * Shared helpers for the request tests: waiting for deferred deletion, recording callback activity
 * in counters that outlive the callback, and parsing reply text. Tests poll the atomic counters,
 * while the mutex guards the body and thread id.
 */
#include "tests/libcomms/comms_test_support.h"

#include "tests/support/wait_until.h"

#include <QCoreApplication>
#include <QEvent>
#include <QJsonDocument>

namespace velqo::test {

bool GoesAwayWhen(const std::function<bool()>& gone)
{
    return WaitUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return gone();
        },
        10000);
}

std::string CountingCallback::Counters::LastBody()
{
    std::lock_guard<std::mutex> lock(mutex);
    return last_body;
}

CountingCallback::CountingCallback(Counters& counters) : counters_(counters)
{
    ++counters_.made;
}

CountingCallback::~CountingCallback()
{
    if (!handled_)
        counters_.deleted_after_handle = false;
    // Counted after the flag is settled, so a waiter that sees the deletion reads the final flag.
    ++counters_.deleted;
}

void CountingCallback::handle(const std::string& body)
{
    {
        std::lock_guard<std::mutex> lock(counters_.mutex);
        counters_.last_body = body;
        counters_.handle_thread = std::this_thread::get_id();
    }
    handled_ = true;
    // Raised last, so a test that sees the count finds the body already stored.
    ++counters_.handled;
}

QJsonObject JsonObjectOf(const std::string& text)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

}  // namespace velqo::test
