#pragma once

// Owns the channel's socket and the two tasks wired to it.

#include <QObject>

namespace velqo {

class ClientProxyHandler;
class ReceiveTask;
class SendTask;
class Sender;

class SocketClient : public QObject {
public:
    SocketClient();
    // Closes the socket without any handler call.
    ~SocketClient() override;
    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    // Blocking connect; returns 1 whatever came of it (the handler is told).
    int open(const char* host, unsigned short port);
    // Connect that returns at once; the handler is told later.
    void OpenAsync(const char* host, unsigned short port);
    void SetConnectTimeout(int timeout_ms);

    // Writes the bytes and waits up to 30000 ms until they are written; an
    // unconnected socket writes nothing.
    void add(const char* data, int length);
    // Queues the bytes and returns at once; the event loop writes them. An
    // unconnected socket queues nothing.
    void AddAsync(const char* data, int length);

    void set_event_handler(ClientProxyHandler* handler);
    ClientProxyHandler* event_handler() const;

    ReceiveTask* GetReceiveTask() const { return receive_task_; }

private:
    SendTask* send_task_ = nullptr;
    ReceiveTask* receive_task_ = nullptr;
    Sender* socket_ = nullptr;
};

}  // namespace velqo
