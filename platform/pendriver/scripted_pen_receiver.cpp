/*
 * Plays a script as if it were a receiver. Start runs a thread that splits the input into lines,
 * parses each and delivers a packet, pauses, or makes IsOpen answer false; Close stops and joins
 * it. control_mutex_ keeps starts and stops apart, mutex_ guards the flags and records, and
 * delivery_mutex_ the callback. mutex_ is taken last where locks nest, and it is free while the
 * callback runs, so the callback may call IsOpen or send a command.
 */
#include "platform/pendriver/scripted_pen_receiver.h"

#include "platform/pendriver/pen_script.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velqo {

ScriptedPenReceiver::ScriptedPenReceiver(int fd, bool owns_fd) : fd_(fd), owns_fd_(owns_fd)
{
    // The read end must not block, because StopReader empties the pipe by reading until nothing is
    // left. A failed pipe leaves both ends at -1, which the later checks skip.
    if (::pipe2(wake_pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        wake_pipe_[0] = wake_pipe_[1] = -1;
}

ScriptedPenReceiver::~ScriptedPenReceiver()
{
    std::lock_guard<std::mutex> control(control_mutex_);
    // The reader polls these descriptors, so it is joined before they are closed.
    StopReader();
    for (int end : wake_pipe_) {
        if (end >= 0)
            ::close(end);
    }
    if (owns_fd_ && fd_ >= 0)
        ::close(fd_);
}

std::unique_ptr<ScriptedPenReceiver> ScriptedPenReceiver::FromPath(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return nullptr;
    // A FIFO held open for writing too never reads as ended between writers.
    const int flags = S_ISFIFO(info.st_mode) ? O_RDWR : O_RDONLY;
    // Opening a FIFO for reading alone would also block here until a writer came; on Linux,
    // opening it for both does not.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::make_unique<ScriptedPenReceiver>(fd, true);
}

void ScriptedPenReceiver::SetReceiverCount(int count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    receiver_count_ = count;
}

std::vector<std::string> ScriptedPenReceiver::Calls() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

int ScriptedPenReceiver::DeliveredPackets() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return delivered_;
}

std::vector<std::string> ScriptedPenReceiver::ScriptErrors() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return script_errors_;
}

void ScriptedPenReceiver::Record(const std::string& call)
{
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(call);
}

void ScriptedPenReceiver::Open(int mode, PenPacketCallback callback, void* context)
{
    Record((callback ? "open " : "detach ") + std::to_string(mode));
    {
        std::lock_guard<std::mutex> delivery(delivery_mutex_);
        callback_ = callback;
        context_ = callback ? context : nullptr;
    }
    if (callback) {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        reports_closed_ = false;
    }
}

void ScriptedPenReceiver::Start()
{
    Record("start");
    std::lock_guard<std::mutex> control(control_mutex_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!open_)
            return;
        if (reader_running_ && !reader_done_)
            return;
    }
    // A reader that reached the end of its script is still joinable, and assigning to a joinable
    // std::thread ends the process. The new reader goes on from the current position of fd_;
    // nothing is rewound.
    StopReader();
    std::lock_guard<std::mutex> lock(mutex_);
    reader_running_ = true;
    reader_done_ = false;
    reader_ = std::thread(&ScriptedPenReceiver::ReadScript, this);
}

void ScriptedPenReceiver::Close()
{
    Record("close");
    std::lock_guard<std::mutex> control(control_mutex_);
    StopReader();
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
}

bool ScriptedPenReceiver::IsOpen()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return open_ && !reports_closed_;
}

void ScriptedPenReceiver::SendReceiverCommand(int code)
{
    Record("command " + std::to_string(code));
}

int ScriptedPenReceiver::GetReceiverCount()
{
    Record("count");
    std::lock_guard<std::mutex> lock(mutex_);
    return receiver_count_;
}

void ScriptedPenReceiver::GetReceiverDetail(int index, PenReceiverDetail* detail)
{
    Record("detail " + std::to_string(index));
    if (!detail)
        return;
    std::memset(detail, 0, sizeof(*detail));
    std::snprintf(detail->serial, sizeof(detail->serial), "script-%d", index);
}

bool ScriptedPenReceiver::GetReceiverInfo(int index, PenReceiverInfo* info)
{
    Record("info " + std::to_string(index));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (index < 0 || index >= receiver_count_ || !info)
            return false;
    }
    std::memset(info, 0, sizeof(*info));
    std::snprintf(info->product, sizeof(info->product), "scripted pen receiver %d", index);
    return true;
}

void ScriptedPenReceiver::SendPadCommand(unsigned char command)
{
    Record("pad " + std::to_string(command));
}

void ScriptedPenReceiver::SetTargetSize(int width, int height)
{
    Record("target " + std::to_string(width) + " " + std::to_string(height));
}

// Called with control_mutex_ held.
void ScriptedPenReceiver::StopReader()
{
    if (!reader_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under mutex_, so that Pause cannot miss the notification between testing the flag
        // and going to sleep. The reader can wait in two places: the condition variable wakes it
        // from Pause, the byte in the pipe from poll.
        stop_reader_ = true;
    }
    stop_changed_.notify_all();
    if (wake_pipe_[1] >= 0) {
        const char wake = 1;
        [[maybe_unused]] ssize_t written = ::write(wake_pipe_[1], &wake, 1);
    }
    // mutex_ is not held here, because the reader needs it to finish, at the latest to set
    // reader_done_.
    reader_.join();
    char drained[16];
    // The reader only polls the wake byte and does not read it. Left in the pipe, it would stop
    // the next reader at its first poll.
    while (wake_pipe_[0] >= 0 && ::read(wake_pipe_[0], drained, sizeof(drained)) > 0) {
    }
    std::lock_guard<std::mutex> lock(mutex_);
    stop_reader_ = false;
    reader_running_ = false;
}

void ScriptedPenReceiver::ReadScript()
{
    std::string line;
    while (ReadLine(&line))
        RunLine(line);
    std::lock_guard<std::mutex> lock(mutex_);
    reader_done_ = true;
}

// The next line of the script; false at its end or when the reader stops.
bool ScriptedPenReceiver::ReadLine(std::string* line)
{
    for (;;) {
        const std::size_t end = pending_input_.find('\n');
        if (end != std::string::npos) {
            *line = pending_input_.substr(0, end);
            pending_input_.erase(0, end + 1);
            return true;
        }
        pollfd waits[2] = {{fd_, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Tested before the script is read, so a stop wins when both descriptors are ready.
        if (waits[1].revents != 0)
            return false;
        char buffer[4096];
        const ssize_t got = ::read(fd_, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // The last line may lack its line break.
            if (pending_input_.empty())
                return false;
            // The swap puts the caller's previous line into pending_input_; without the clear
            // below, that line would be run again.
            line->swap(pending_input_);
            pending_input_.clear();
            return true;
        }
        // One read may bring part of a line or several lines, so the search for a line break
        // starts again.
        pending_input_.append(buffer, static_cast<std::size_t>(got));
    }
}

void ScriptedPenReceiver::RunLine(const std::string& line)
{
    PenScriptStep step;
    std::string error;
    if (!ParsePenScriptLine(line, &step, &error)) {
        std::lock_guard<std::mutex> lock(mutex_);
        // A malformed line is noted and skipped; the script goes on with the next one.
        script_errors_.push_back(line + ": " + error);
        return;
    }
    switch (step.kind) {
        case PenScriptStep::Kind::kPacket:
            Deliver(step.bytes);
            break;
        case PenScriptStep::Kind::kClosed: {
            std::lock_guard<std::mutex> lock(mutex_);
            // Only the answer of IsOpen changes: later packets are still delivered, and the next
            // Open with a callback clears the flag.
            reports_closed_ = true;
            break;
        }
        case PenScriptStep::Kind::kSleep:
            Pause(step.milliseconds);
            break;
        case PenScriptStep::Kind::kNothing:
            break;
    }
}

void ScriptedPenReceiver::Deliver(const std::vector<unsigned char>& packet)
{
    std::lock_guard<std::mutex> delivery(delivery_mutex_);
    // Without a callback the packet is dropped and not counted. Otherwise the count rises after
    // the callback returns, so a test that sees it rise knows the packet has been handled.
    if (!callback_)
        return;
    callback_(packet.data(), static_cast<int>(packet.size()), context_);
    std::lock_guard<std::mutex> lock(mutex_);
    ++delivered_;
}

// Waits, or less when the reader is asked to stop; false then.
bool ScriptedPenReceiver::Pause(int milliseconds)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // wait_for gives the final value of the flag, true for a stop, hence the negation. It releases
    // mutex_ while waiting, so other calls go through during a long sleep step.
    return !stop_changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                   [this] { return stop_reader_; });
}

}  // namespace velqo
