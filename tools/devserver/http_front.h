#pragma once

// The HTTP side's engine: libmicrohttpd's event loop on one thread holds
// every connection, idle or slow, without a thread each; what a request
// asks is worked out on a small pool of workers while its connection waits
// aside. Each connection has a deadline for what it owes: its request head
// within head_time, its body and our reply at min_rate on average besides;
// one that misses it is shut. One address holds at most per_address
// connections (callers on this machine's loopback excepted).

#include "tools/devserver/api_reply.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

struct MHD_Daemon;
struct MHD_Connection;

namespace velqo {

class WorkerPool;

// A request as its head tells it.
struct HttpCall {
    std::string method;
    std::string path;
    std::string peer;                                 // the caller's address
    std::map<std::string, std::string> query;         // the first value of each name
    std::multimap<std::string, std::string> headers;  // names in lower case

    // The first value of a header (name in lower case); empty when absent.
    std::string Header(const std::string& name) const;
};

// One request past its head: takes the body as it comes, then answers.
class HttpExchange {
public:
    virtual ~HttpExchange() = default;
    // A piece of the body, on the event loop; false: the rest is not
    // wanted (Finish tells why).
    virtual bool Take(const char* data, std::size_t size) = 0;
    // The answer, on a worker, once the body is in (or refused).
    virtual HttpAnswer Finish() = 0;
};

// Decides from a request's head: the exchange that takes it on, or none
// with the refusal to send at once, before any of its body is read.
using HttpOpener = std::function<std::unique_ptr<HttpExchange>(const HttpCall&, HttpAnswer& refusal)>;

class HttpFront {
public:
    struct Limits {
        std::chrono::milliseconds head_time{std::chrono::seconds(10)};
        uint64_t min_rate = 16 * 1024;  // bytes per second
        unsigned per_address = 32;
        unsigned connections = 4096;
        unsigned workers = 8;
        // A stop waits this long for workers still busy.
        std::chrono::milliseconds stop_wait{std::chrono::milliseconds(1000)};
    };

    HttpFront(HttpOpener opener, Limits limits);
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Binds to address (IPv4); port 0 picks a free one. The bound port, or -1.
    int Bind(const std::string& address, int port);
    // Serves until Stop; false when serving could not start.
    bool Run();
    // From any thread; Run returns soon after.
    void Stop();
    // After Run: a worker was still busy when the stop's wait ran out.
    bool LeftWorkBehind() const { return left_work_behind_; }

    struct Request;
    struct Watch;

    // The event loop's calls (from the library's callbacks).
    int Access(MHD_Connection* connection, const char* url, const char* method, const char* upload,
               std::size_t* upload_size, void** slot);
    void Completed(MHD_Connection* connection, void** slot);
    void Connected(MHD_Connection* connection);
    void Closed(MHD_Connection* connection);
    bool Admits(const std::string& address);

private:
    int Begin(MHD_Connection* connection, const char* url, const char* method, void** slot);
    int Answer(MHD_Connection* connection, Request& request, const HttpAnswer& answer);
    void Work(const std::shared_ptr<Request>& request);
    void Resume(Request& request);
    void SetDeadline(MHD_Connection* connection, std::chrono::milliseconds allowance);
    void KeepDeadlines();
    void AbandonSuspended();

    HttpOpener opener_;
    const Limits limits_;
    int listener_ = -1;
    MHD_Daemon* daemon_ = nullptr;
    std::unique_ptr<WorkerPool> workers_;
    bool left_work_behind_ = false;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::set<Request*> suspended_;
    std::map<MHD_Connection*, std::unique_ptr<Watch>> watches_;
    std::map<std::string, unsigned> per_address_;
    std::thread deadline_keeper_;
};

}  // namespace velqo
