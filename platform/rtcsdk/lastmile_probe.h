#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace velqo::rtcsdk {

// The last-mile test: every interval, how long a TCP connection to the
// broker takes, as a quality (6, down, when none can be made).
class LastmileProbe {
public:
    using QualityHandler = std::function<void(int quality)>;

    LastmileProbe(std::string host, int port, std::chrono::milliseconds interval, QualityHandler on_quality);
    ~LastmileProbe();
    LastmileProbe(const LastmileProbe&) = delete;
    LastmileProbe& operator=(const LastmileProbe&) = delete;

    // One measurement (blocks for at most the time-out).
    static int Measure(const std::string& host, int port, std::chrono::milliseconds timeout);

private:
    void Run();

    std::string host_;
    int port_;
    std::chrono::milliseconds interval_;
    QualityHandler on_quality_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace velqo::rtcsdk
