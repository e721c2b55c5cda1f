/*
 * Starts the thread, listens on a port the system picks and tears both down, with all work on the
 * server queued to its thread.
 */
#include "tests/support/server_thread.h"

#include <stdexcept>

namespace velqo::test {

ServerThread::ServerThread(QTcpServer* server) : server_(server)
{
    server_->moveToThread(&thread_);
    thread_.start();
    // Listening creates the socket notifier, which must be on the server's thread.
    Run([this] {
        server_->listen(QHostAddress::LocalHost, 0);
        port_ = server_->serverPort();
    });
    // A throwing constructor skips the destructor, so server and thread are ended here.
    if (port_ == 0) {
        Run([this] { delete server_; });
        thread_.quit();
        thread_.wait();
        throw std::runtime_error("the loopback server cannot listen");
    }
}

ServerThread::~ServerThread()
{
    Run([this] { delete server_; });
    thread_.quit();
    thread_.wait();
}

void ServerThread::Run(const std::function<void()>& work)
{
    // Calling this from the server's own thread would deadlock.
    QMetaObject::invokeMethod(server_, work, Qt::BlockingQueuedConnection);
}

}  // namespace velqo::test
