/*
 * Runs an HTTP server on libmicrohttpd and leaves finishing a request to worker threads. Begin
 * collects the head and asks the opener for an exchange; Access feeds it the body, then suspends
 * the connection and posts Work. Work stores the answer and resumes the connection, after which
 * the library calls Access again to queue it. A further thread shuts connections that outlast
 * their deadline. One mutex guards the suspended set, the watches, the address counts and the
 * handover of answers. Bind must succeed before Run, which blocks until Stop is called.
 */
#include "tools/devserver/http_front.h"

#include "tools/devserver/request_log.h"
#include "tools/devserver/worker_pool.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace velqo {

namespace {

using Clock = std::chrono::steady_clock;

// Gives an empty string for a null address or a family other than IPv4 and IPv6.
std::string AddressText(const sockaddr* address)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address == nullptr)
        return std::string();
    if (address->sa_family == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    else if (address->sa_family == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    return text;
}

int PortOf(const sockaddr* address)
{
    if (address != nullptr && address->sa_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(address)->sin_port);
    return 0;
}

bool IsLoopback(const std::string& address)
{
    return address.rfind("127.", 0) == 0 || address == "::1";
}

std::string Lower(const char* text)
{
    std::string lower = text ? text : "";
    // tolower is undefined for negative values, hence the unsigned char parameter.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

MHD_Result CollectHeader(void* call, MHD_ValueKind, const char* name, const char* value)
{
    // Names are stored in lower case, so lookups through Header and in SaneHead must use lower
    // case too.
    static_cast<HttpCall*>(call)->headers.emplace(Lower(name), value ? value : "");
    return MHD_YES;
}

MHD_Result CollectQuery(void* call, MHD_ValueKind, const char* name, const char* value)
{
    static_cast<HttpCall*>(call)->query.emplace(name ? name : "", value ? value : "");
    return MHD_YES;
}

// Two Content-Length headers that differ leave the body's end open to
// whoever reads it: such a request is refused.
bool SaneHead(const HttpCall& call, HttpAnswer& refusal)
{
    const auto lengths = call.headers.equal_range("content-length");
    for (auto it = lengths.first; it != lengths.second; ++it) {
        // The comparison is on text: "5" twice passes, while "5" and "05" are refused. A request
        // without the header passes.
        if (it->second != lengths.first->second) {
            refusal = ErrorReply(api_code::kBadRequest, "conflicting Content-Length", 400);
            return false;
        }
    }
    return true;
}

// A body sent without a Content-Length counts as 0, so it earns no transfer time beyond the fixed
// allowance.
uint64_t AnnouncedLength(const HttpCall& call)
{
    const std::string text = call.Header("content-length");
    return text.empty() ? 0 : std::strtoull(text.c_str(), nullptr, 10);
}

std::chrono::milliseconds TransferTime(uint64_t bytes, uint64_t rate)
{
    // At a rate of 50000 bytes a second, 200000 bytes get 4000 ms. A rate of 0 adds no time and
    // avoids the division.
    return std::chrono::milliseconds(rate == 0 ? 0 : static_cast<int64_t>(bytes * 1000 / rate));
}

// The library's callbacks, handed on to the front.
MHD_Result OnAccess(void* front, MHD_Connection* connection, const char* url, const char* method, const char*,
                    const char* upload, size_t* upload_size, void** slot)
{
    return static_cast<HttpFront*>(front)->Access(connection, url, method, upload, upload_size, slot)
               ? MHD_YES
               : MHD_NO;
}

void OnCompleted(void* front, MHD_Connection* connection, void** slot, MHD_RequestTerminationCode)
{
    static_cast<HttpFront*>(front)->Completed(connection, slot);
}

void OnConnection(void* front, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode what)
{
    if (what == MHD_CONNECTION_NOTIFY_STARTED)
        static_cast<HttpFront*>(front)->Connected(connection);
    else
        static_cast<HttpFront*>(front)->Closed(connection);
}

MHD_Result OnAcceptPolicy(void* front, const sockaddr* address, socklen_t)
{
    return static_cast<HttpFront*>(front)->Admits(AddressText(address)) ? MHD_YES : MHD_NO;
}

}  // namespace

std::string HttpCall::Header(const std::string& name) const
{
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

// Shared between the library's slot for the request and the worker's task, so whichever finishes
// last frees it. That lets a connection end while its handler is still running.
struct HttpFront::Request {
    HttpCall call;
    std::unique_ptr<HttpExchange> exchange;
    MHD_Connection* connection = nullptr;
    bool refused = false;   // the exchange wants no more of the body
    bool answered = false;  // a reply is queued
    bool working = false;   // handed to a worker
    // Guarded by the front's mutex.
    bool ready = false;
    // Set when shutdown has answered in the worker's place; Work then discards its late result.
    bool abandoned = false;
    HttpAnswer answer;
};

// One per open connection, from Connected to Closed. Address and port are kept to recognise the
// caller behind the descriptor before shutting it.
struct HttpFront::Watch {
    int fd = -1;
    std::string address;
    int port = 0;
    Clock::time_point deadline;
    bool shut = false;
};

HttpFront::HttpFront(HttpOpener opener, Limits limits) : opener_(std::move(opener)), limits_(limits) {}

HttpFront::~HttpFront()
{
    if (listener_ >= 0)
        ::close(listener_);
}

int HttpFront::Bind(const std::string& address, int port)
{
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(port));
    // Accepts only a numeric IPv4 address, and is checked before a socket exists so that nothing
    // needs closing on failure.
    if (::inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1)
        return -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    // A new instance binds at once, whatever the last one left in TIME_WAIT.
    const int reuse = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    socklen_t length = sizeof local;
    // getsockname reads the bound address back, so binding port 0 returns the port the system
    // picked.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), length) != 0 || ::listen(fd, SOMAXCONN) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        ::close(fd);
        return -1;
    }
    listener_ = fd;
    return ntohs(local.sin_port);
}

bool HttpFront::Run()
{
    if (listener_ < 0)
        return false;
    workers_ = std::make_unique<WorkerPool>(limits_.workers);
    // The library takes whole seconds and treats 0 as no timeout, so 500 ms is raised to 1, while
    // 2500 ms becomes 2. This timeout only catches silent connections; one that trickles bytes is
    // caught by KeepDeadlines.
    const auto idle_seconds = static_cast<unsigned>(
        std::max<int64_t>(1, std::chrono::duration_cast<std::chrono::seconds>(limits_.head_time).count()));
    daemon_ = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME, 0, OnAcceptPolicy, this,
        OnAccess, this, MHD_OPTION_LISTEN_SOCKET, listener_, MHD_OPTION_CONNECTION_LIMIT, limits_.connections,
        MHD_OPTION_CONNECTION_TIMEOUT, idle_seconds, MHD_OPTION_NOTIFY_COMPLETED, OnCompleted, this,
        MHD_OPTION_NOTIFY_CONNECTION, OnConnection, this, MHD_OPTION_END);
    if (daemon_ == nullptr) {
        workers_->Stop(std::chrono::milliseconds(0));
        return false;
    }
    listener_ = -1;  // the daemon's now, closed when it stops
    deadline_keeper_ = std::thread([this] { KeepDeadlines(); });
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The condition is tested before sleeping, so a Stop that came before Run still ends it at
        // once.
        wake_.wait(lock, [this] { return stopping_; });
    }
    // Has to come before the daemon is stopped, because the library does not allow stopping with
    // connections still suspended.
    AbandonSuspended();
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
    deadline_keeper_.join();
    // When handlers outlast the wait, the pool is released instead of destroyed, since its threads
    // still use it.
    left_work_behind_ = !workers_->Stop(limits_.stop_wait);
    if (!left_work_behind_)
        workers_.reset();
    else
        workers_.release();  // its threads end on their own
    return true;
}

void HttpFront::Stop()
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Set under the mutex so that Run cannot miss the wake-up between testing the flag and
        // going to sleep. Both Run and KeepDeadlines wait on the same condition, hence notify_all.
        stopping_ = true;
    }
    wake_.notify_all();
}

// The library calls this several times for one request: first with an empty slot once the head is
// read, then for each piece of body, then with no data when the body is complete, and once more
// after a suspended connection is resumed. The slot and the request's flags tell these calls
// apart.
int HttpFront::Access(MHD_Connection* connection, const char* url, const char* method, const char* upload,
                      std::size_t* upload_size, void** slot)
{
    if (*slot == nullptr)
        return Begin(connection, url, method, slot);
    const std::shared_ptr<Request> request = *static_cast<std::shared_ptr<Request>*>(*slot);
    // An answer queued early leaves body bytes still arriving; they are swallowed.
    if (request->answered) {
        *upload_size = 0;
        return MHD_YES;
    }
    // Setting the size to 0 tells the library that the piece was consumed; otherwise it would
    // offer the same bytes again.
    if (*upload_size > 0) {
        const bool taken = request->refused || request->exchange->Take(upload, *upload_size);
        *upload_size = 0;
        if (taken)
            return MHD_YES;
        // Refused midway (too large, malformed): the library answers only a
        // whole request, so the connection ends here, the rest unread.
        request->refused = true;
        const HttpAnswer refusal = request->exchange->Finish();
        WriteRequestLog(
            RequestLogLine(request->call.method, request->call.path, refusal.status, refusal.body, 0) +
            " (connection closed)");
        return MHD_NO;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (request->ready) {
        const HttpAnswer answer = std::move(request->answer);
        // Answer takes the mutex again through SetDeadline, and it is not recursive, so holding it
        // here would deadlock.
        lock.unlock();
        return Answer(connection, *request, answer);
    }
    if (request->working)
        return MHD_YES;
    // Tested under the same mutex that guards the suspended set: a request is either in the set
    // before AbandonSuspended sweeps it, or sees the flag and gets a 503 here.
    if (stopping_) {
        lock.unlock();
        return Answer(connection, *request, ErrorReply(api_code::kServerError, "服务器正在停止", 503));
    }
    request->working = true;
    request->connection = connection;
    suspended_.insert(request.get());
    const auto watch = watches_.find(connection);
    if (watch != watches_.end())
        watch->second->deadline = Clock::time_point::max();  // our own work has no limit
    // Suspended before the lock is released and the work posted, so neither a fast worker nor
    // AbandonSuspended can resume the connection before it is suspended.
    MHD_suspend_connection(connection);
    lock.unlock();
    workers_->Post([this, request] { Work(request); });
    return MHD_YES;
}

int HttpFront::Begin(MHD_Connection* connection, const char* url, const char* method, void** slot)
{
    auto request = std::make_shared<Request>();
    HttpCall& call = request->call;
    call.method = method ? method : "";
    call.path = url ? url : "";
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    call.peer = info ? AddressText(info->client_addr) : std::string();
    MHD_get_connection_values(connection, MHD_HEADER_KIND, CollectHeader, &call);
    MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, CollectQuery, &call);
    *slot = new std::shared_ptr<Request>(request);
    // The time for the body is fixed from the announced length up front, and pieces arriving later
    // do not extend it.
    SetDeadline(connection, limits_.head_time + TransferTime(AnnouncedLength(call), limits_.min_rate));
    HttpAnswer refusal;
    if (SaneHead(call, refusal))
        request->exchange = opener_(call, refusal);
    // There is no exchange when the head was refused or the opener declined; either way refusal
    // holds the reply, and no worker is involved.
    if (!request->exchange)
        return Answer(connection, *request, refusal);
    return MHD_YES;
}

int HttpFront::Answer(MHD_Connection* connection, Request& request, const HttpAnswer& answer)
{
    int status = answer.status;
    MHD_Response* response = nullptr;
    uint64_t size = answer.body.size();
    if (!answer.file.empty()) {
        const int fd = ::open(answer.file.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat status_of_file {};
        if (fd >= 0 && ::fstat(fd, &status_of_file) == 0) {
            size = static_cast<uint64_t>(status_of_file.st_size);
            // file_length only shortens: for a 1000-byte file, 400 sends 400 bytes, 4000 sends
            // 1000, and 0 sends the whole file.
            if (answer.file_length > 0)
                size = std::min<uint64_t>(size, answer.file_length);
            // Sent from the file as the caller takes it; never held in memory.
            response = MHD_create_response_from_fd64(size, fd);
        } else if (fd >= 0) {
            ::close(fd);
        }
        // A file that cannot be opened becomes a 404 with an empty body, whatever status the
        // answer asked for.
        if (response == nullptr) {
            status = 404;
            size = 0;
        }
    }
    // The body is copied because the answer is gone before the loop has finished sending it.
    if (response == nullptr)
        response =
            MHD_create_response_from_buffer(answer.file.empty() ? answer.body.size() : 0,
                                            const_cast<char*>(answer.body.data()), MHD_RESPMEM_MUST_COPY);
    if (response == nullptr)
        return MHD_NO;
    MHD_add_response_header(response, "Content-Type", answer.content_type.c_str());
    const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(status), response);
    // Gives up only our reference; a queued response keeps its own until it is sent.
    MHD_destroy_response(response);
    request.answered = true;
    // Replaces the unlimited deadline set while the handler ran with one sized for sending the
    // reply.
    SetDeadline(connection, limits_.head_time + TransferTime(size, limits_.min_rate));
    WriteRequestLog(RequestLogLine(request.call.method, request.call.path, status, answer.body, size));
    return queued;
}

void HttpFront::Work(const std::shared_ptr<Request>& request)
{
    HttpAnswer answer;
    try {
        // Runs without the mutex, so a slow handler holds up neither the loop nor other workers.
        answer = request->exchange->Finish();
    } catch (const std::exception& error) {
        WriteRequestLog(std::string("handler failed: ") + error.what());
        answer = ErrorReply(api_code::kServerError, "服务器内部错误", 500);
    }
    std::lock_guard<std::mutex> guard(mutex_);
    // The connection was already resumed with a 503 and may be gone, so it must not be touched
    // again.
    if (request->abandoned)
        return;
    request->answer = std::move(answer);
    request->ready = true;
    Resume(*request);
}

// With the front's mutex held: a request's connection comes back to the loop.
void HttpFront::Resume(Request& request)
{
    suspended_.erase(&request);
    MHD_resume_connection(request.connection);
}

void HttpFront::AbandonSuspended()
{
    std::lock_guard<std::mutex> guard(mutex_);
    // Resume erases from the set, so the loop walks a copy.
    const std::set<Request*> waiting = suspended_;
    for (Request* request : waiting) {
        request->abandoned = true;
        request->answer = ErrorReply(api_code::kServerError, "服务器正在停止", 503);
        request->ready = true;
        Resume(*request);
    }
}

void HttpFront::Completed(MHD_Connection* connection, void** slot)
{
    // Drops only the slot's share; a worker still running keeps the request alive through its own.
    delete static_cast<std::shared_ptr<Request>*>(*slot);
    *slot = nullptr;
    // Kept alive: the next request's head is owed.
    SetDeadline(connection, limits_.head_time);
}

void HttpFront::Connected(MHD_Connection* connection)
{
    const MHD_ConnectionInfo* fd_info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    const MHD_ConnectionInfo* peer_info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    auto watch = std::make_unique<Watch>();
    watch->fd = fd_info ? fd_info->connect_fd : -1;
    watch->address = peer_info ? AddressText(peer_info->client_addr) : std::string();
    watch->port = peer_info ? PortOf(peer_info->client_addr) : 0;
    watch->deadline = Clock::now() + limits_.head_time;
    std::lock_guard<std::mutex> guard(mutex_);
    // Loopback callers are not counted, as Admits lets them in without a limit.
    if (!IsLoopback(watch->address))
        ++per_address_[watch->address];
    watches_[connection] = std::move(watch);
}

void HttpFront::Closed(MHD_Connection* connection)
{
    std::lock_guard<std::mutex> guard(mutex_);
    const auto found = watches_.find(connection);
    if (found == watches_.end())
        return;
    const auto count = per_address_.find(found->second->address);
    // Erased at zero, so the map holds only addresses with open connections. Loopback addresses
    // have no entry and are skipped.
    if (count != per_address_.end() && --count->second == 0)
        per_address_.erase(count);
    watches_.erase(found);
}

bool HttpFront::Admits(const std::string& address)
{
    if (IsLoopback(address))
        return true;
    std::lock_guard<std::mutex> guard(mutex_);
    const auto count = per_address_.find(address);
    // Asked before Connected counts the newcomer: with a limit of 8, an address holding 7
    // connections gets one more and one holding 8 is refused.
    return count == per_address_.end() || count->second < limits_.per_address;
}

// Sets a new deadline counted from now, earlier or later than the old one, and ignores a
// connection that has no watch.
void HttpFront::SetDeadline(MHD_Connection* connection, std::chrono::milliseconds allowance)
{
    std::lock_guard<std::mutex> guard(mutex_);
    const auto found = watches_.find(connection);
    if (found != watches_.end())
        found->second->deadline = Clock::now() + allowance;
}

// Shuts the connections past their deadline; the loop then sees them end.
void HttpFront::KeepDeadlines()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        // The mutex is free during the wait and held during the sweep, so no watch can vanish
        // midway. A late connection is noticed about 100 ms after its deadline at most, unless the
        // mutex is busy.
        wake_.wait_for(lock, std::chrono::milliseconds(100));
        const Clock::time_point now = Clock::now();
        for (auto& [connection, watch] : watches_) {
            if (watch->shut || watch->deadline > now || watch->fd < 0)
                continue;
            // The descriptor is the loop's: make sure it is still this caller's.
            sockaddr_in peer{};
            socklen_t length = sizeof peer;
            if (::getpeername(watch->fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
                AddressText(reinterpret_cast<sockaddr*>(&peer)) != watch->address ||
                PortOf(reinterpret_cast<sockaddr*>(&peer)) != watch->port)
                continue;
            ::shutdown(watch->fd, SHUT_RDWR);
            // The entry stays until Closed removes it, so the flag keeps later sweeps from
            // shutting and logging the same connection again.
            watch->shut = true;
            WriteRequestLog("slow connection from " + watch->address + ":" + std::to_string(watch->port) +
                            " closed");
        }
    }
}

}  // namespace velqo
