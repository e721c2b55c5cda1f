// What the callbacks write to the log: the upload states by state, and the
// device report's reply before anything reads it.

#include "mirolan/backend/http_connect_callback.h"

#include "tests/mirolan/backend/backend_test_support.h"

#include <QSignalSpy>

#include <glog/logging.h>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace velqo::test {
namespace {

// Collects the glog lines written while it exists, with their source file.
class LogLines : public google::LogSink {
public:
    // glog keeps a bare pointer to the sink. Registering happens in the constructor's body, when
    // the mutex and the vector already exist, and the destructor's body unregisters before they
    // go.
    LogLines() { google::AddLogSink(this); }
    ~LogLines() override { google::RemoveLogSink(this); }

    void send(google::LogSeverity, const char*, const char* base_filename, int, const struct ::tm*,
              const char* message, size_t message_len) override
    {
        // glog calls this on the thread that logs, which need not be the one that reads Lines().
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.emplace_back(std::string(base_filename) + ": " + std::string(message, message_len));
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

// Five states go in and four signals come out. A failure is logged but not emitted, while the
// unknown state 7 is emitted but leaves no log line.
TEST(UploadStateCallbackTest, EmitsEveryStateButFailureAndLogsEach)
{
    QSignalSpy states(BackendServer::GetInstance(), &BackendServer::SigUploadCoursewareState);
    LogLines log;
    UploadCoursewareStateCallback callback;
    callback.handle(kUploading, "讲义.pptx");
    callback.handle(kUploadSuccess, "讲义.pptx");
    callback.handle(kUploadFailed, "讲义.pptx");
    callback.handle(kUploadSizeNotAllowed, "大文件.pdf");
    callback.handle(7, "other");

    // An ASSERT, because the lines below index the four entries.
    ASSERT_EQ(states.count(), 4);
    EXPECT_EQ(states[0][0].toUInt(), 0u);
    EXPECT_EQ(states[1][0].toUInt(), 1u);
    EXPECT_EQ(states[2][0].toUInt(), 3u);
    EXPECT_EQ(states[2][1].toString(), QStringLiteral("大文件.pdf"));
    EXPECT_EQ(states[3][0].toUInt(), 7u);
    // The whole list is compared, so a further line from any source would fail the test too.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "http_connect_callback.cpp: uploading:讲义.pptx",
                               "http_connect_callback.cpp: upload success:讲义.pptx",
                               "http_connect_callback.cpp: upload failed: 讲义.pptx",
                               "http_connect_callback.cpp: upload file size not allowed: 大文件.pdf",
                           }));
}

// Global because Qt takes a plain function pointer as its handler, which cannot carry a reference
// to a local list.
std::vector<std::string> g_debug_lines;

void KeepDebugLine(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_debug_lines.push_back(text.toStdString());
}

// The body is HTML instead of a JSON envelope, so no signal follows; the text must still turn up
// once in glog and once in Qt's debug output.
TEST(SaveDeviceInfoCallbackTest, LogsTheBodyBeforeReadingIt)
{
    QSignalSpy saved(BackendServer::GetInstance(), &BackendServer::SigReqSaveDeviceInfoRet);
    LogLines log;
    g_debug_lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(KeepDebugLine);
    const std::string body = "<html>bad gateway</html>";
    SaveDeviceInfoCallback().handle(body);
    // The former handler is put back before the first expectation, so the later checks run with
    // normal debug output.
    qInstallMessageHandler(previous);

    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(
        log.Lines(),
        (std::vector<std::string>{"http_connect_callback.cpp: SaveDeviceInfoCallback::handle() " + body}));
    EXPECT_EQ(g_debug_lines, (std::vector<std::string>{"SaveDeviceInfoCallback::handle() " + body}));
}

}  // namespace
}  // namespace velqo::test
