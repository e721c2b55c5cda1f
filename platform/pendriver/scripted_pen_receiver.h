#pragma once

#include "platform/pendriver/pen_receiver_library.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velqo {

// A pen receiver without hardware: packets come from a script (see
// pen_script.h) read line by line from a file or a pipe while the receiver
// is started, and reach the packet callback on the receiver's own thread, as
// the USB receiver's would. Every call is recorded so that a test can check
// what the driver asked for.
class ScriptedPenReceiver : public PenReceiverLibrary {
public:
    // Reads the script from fd (closed on destruction when owned).
    ScriptedPenReceiver(int fd, bool owns_fd);
    ~ScriptedPenReceiver() override;

    // A regular file, or a FIFO that writers may open and close at will;
    // null when the path cannot be opened.
    static std::unique_ptr<ScriptedPenReceiver> FromPath(const std::string& path);

    // How many receivers the scan finds (1 unless set).
    void SetReceiverCount(int count);
    // The calls received so far, in order ("open 10", "detach 10", "start",
    // "close", "command 11", "pad 0", "target 1366 760", "count", "info 0",
    // "detail 0").
    std::vector<std::string> Calls() const;
    // Packets handed to the callback so far.
    int DeliveredPackets() const;
    // Lines of the script that could not be read, with the reason.
    std::vector<std::string> ScriptErrors() const;

    void Open(int mode, PenPacketCallback callback, void* context) override;
    void Start() override;
    void Close() override;
    bool IsOpen() override;
    void SendReceiverCommand(int code) override;
    int GetReceiverCount() override;
    void GetReceiverDetail(int index, PenReceiverDetail* detail) override;
    bool GetReceiverInfo(int index, PenReceiverInfo* info) override;
    void SendPadCommand(unsigned char command) override;
    void SetTargetSize(int width, int height) override;

private:
    void Record(const std::string& call);
    void StopReader();
    void ReadScript();
    bool ReadLine(std::string* line);
    void RunLine(const std::string& line);
    void Deliver(const std::vector<unsigned char>& packet);
    bool Pause(int milliseconds);

    const int fd_;
    const bool owns_fd_;
    int wake_pipe_[2] = {-1, -1};
    // Read by the reader thread only.
    std::string pending_input_;

    // Serialises starting and stopping the reader.
    std::mutex control_mutex_;
    std::thread reader_;
    bool reader_running_ = false;

    mutable std::mutex mutex_;
    std::condition_variable stop_changed_;
    std::vector<std::string> calls_;
    std::vector<std::string> script_errors_;
    bool reader_done_ = false;
    int receiver_count_ = 1;
    int delivered_ = 0;
    bool open_ = false;
    bool reports_closed_ = false;
    bool stop_reader_ = false;

    // Held while a packet is handed over, so that a detach waits for it.
    std::mutex delivery_mutex_;
    PenPacketCallback callback_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace velqo
