/*
 * Registers itself with glog as a sink, so each logged line reaches send, which adds its text,
 * severity and source file name to three lists under one mutex. The readers take the same lock and
 * return copies or a verdict. Clear empties the three together, so equal positions keep describing
 * the same line.
 */
#pragma once

#include <glog/logging.h>

#include <mutex>
#include <string>
#include <vector>

namespace velqo::test {

// Collects the text of every glog line written while it lives.
class LogCapture : public google::LogSink {
public:
    LogCapture() { google::AddLogSink(this); }
    ~LogCapture() override { google::RemoveLogSink(this); }

    void send(google::LogSeverity severity, const char*, const char* base_filename, int, const struct ::tm*,
              const char* message, size_t message_len) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The text is taken by its length, since glog does not promise a terminating zero.
        lines_.emplace_back(message, message_len);
        severities_.push_back(severity);
        files_.emplace_back(base_filename);
    }
    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    std::vector<std::string> Files() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return files_;
    }
    // Also true when nothing has been captured since the last Clear.
    bool AllInfo() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (google::LogSeverity severity : severities_)
            if (severity != google::GLOG_INFO)
                return false;
        return true;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
        severities_.clear();
        files_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<google::LogSeverity> severities_;
    std::vector<std::string> files_;
};

}  // namespace velqo::test
