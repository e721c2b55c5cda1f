#pragma once

#include "platform/officeauto/office_settings.h"

#include <glog/logging.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <mutex>
#include <string>
#include <vector>

namespace velqo::test {

// The committed sample documents.
QString SampleDocument(const QString& name);
QByteArray ReadFile(const QString& path);
bool WriteFile(const QString& path, const QByteArray& content);

// Collects the lines written under the conversion log's source name.
class MsoLogCapture : public google::LogSink {
public:
    MsoLogCapture();
    ~MsoLogCapture() override;
    void send(google::LogSeverity severity, const char* full_filename, const char* base_filename, int line,
              const struct ::tm* tm_time, const char* message, size_t message_len) override;
    std::vector<std::string> Lines() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Every office test starts from the product settings on a set-up thread and
// gets back the environment it changed.
class OfficeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A folder of this test's own; names may hold spaces and Chinese.
    QString Folder(const QString& name);
    // Puts a shell script named soffice first on PATH.
    void InstallFakeOffice(const QString& body);
    // The folder that holds the script.
    QString FakeOfficeFolder() const { return fakeBin_; }
    // Leaves no office program on PATH at all.
    void HideOffice();
    void SetTimeoutMs(int ms);

private:
    QString fakeBin_;
    QByteArray savedPath_;
    QByteArray savedTmp_;
    OfficeSettings savedSettings_;
};

// A LibreOffice the user has open, on the user's own profile in HOME.
class UsersOwnOffice {
public:
    UsersOwnOffice();
    ~UsersOwnOffice();
    // True once it holds the lock of the user's profile.
    bool WaitUntilRunning();
    bool IsRunning() const;

private:
    QProcess* process_;
    qint64 group_ = 0;
};

}  // namespace velqo::test
