/*
 * Whole-file reading and writing, the sample documents' place and a log sink for the courseware
 * tests. Failures come back as values and not as test failures, so the caller has to check them.
 */
#pragma once

// Files and log lines for the courseware transfer tests.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <glog/logging.h>

#include <mutex>
#include <string>
#include <vector>

namespace velqo::test {

// A file that is missing and one that is empty both give an empty array; check existence
// separately where that matters.
inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the folders on the way and replaces earlier content. A short write counts as failure.
inline bool WriteFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The Office documents the conversion library's tests keep.
inline QString OfficeSample(const QString& name)
{
    return QStringLiteral(MIROLAN_OFFICE_SAMPLES) + "/" + name;
}

// The INFO lines of the conversion front's log source ("office_convert").
class ConvertLogCapture : public google::LogSink {
public:
    ConvertLogCapture() { google::AddLogSink(this); }
    ~ConvertLogCapture() override { google::RemoveLogSink(this); }

    void send(google::LogSeverity severity, const char*, const char* base_filename, int, const struct ::tm*,
              const char* message, size_t message_len) override
    {
        // Both must match exactly, so warnings and errors of that source are dropped as well.
        if (severity != google::GLOG_INFO || std::string(base_filename) != "office_convert")
            return;
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.emplace_back(message, message_len);
    }

    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace velqo::test
