/*
 * Gives the office tests a controlled environment. The fixture saves PATH, TMPDIR and the office
 * settings in SetUp and puts them back in TearDown, so a test can redirect the program search or
 * shorten a timeout in between. A log sink gathers the conversion's lines, and a separate soffice
 * in a process group of its own plays the user's office, watched through the lock file in its
 * profile.
 */
#include "tests/slideport/office_test_support.h"

#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"

#include "platform/officeauto/component_locator.h"
#include "slideport/mso2pdf.h"
#include "slideport/mso_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <signal.h>
#include <unistd.h>

namespace velqo::test {

namespace {

class SessionLeader : public QProcess {
protected:
    // Runs in the child before the program starts. The child's pid becomes its process group id
    // too, so one signal to the group reaches soffice and the processes it started.
    void setupChildProcess() override { ::setsid(); }
};

QString UserProfileLock()
{
    return QDir::homePath() + QStringLiteral("/.config/libreoffice/4/.lock");
}

}  // namespace

QString SampleDocument(const QString& name)
{
    return QStringLiteral(SLIDEPORT_TEST_DATA "/") + name;
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads the same as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

MsoLogCapture::MsoLogCapture()
{
    // glog keeps only the pointer, so the destructor has to remove the sink before the object is
    // gone.
    google::AddLogSink(this);
}

MsoLogCapture::~MsoLogCapture()
{
    google::RemoveLogSink(this);
}

void MsoLogCapture::send(google::LogSeverity severity, const char*, const char* base_filename, int,
                         const struct ::tm*, const char* message, size_t message_len)
{
    if (severity != google::GLOG_INFO || std::string(base_filename) != kMsoLogSource)
        return;
    // glog calls a sink on the thread that logs, which may not be the one reading Lines.
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.emplace_back(message, message_len);
}

std::vector<std::string> MsoLogCapture::Lines() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

void OfficeTest::SetUp()
{
    // Saved before anything changes; InstallFakeOffice also builds its PATH from this value.
    savedPath_ = qgetenv("PATH");
    savedTmp_ = qgetenv("TMPDIR");
    savedSettings_ = CurrentOfficeSettings();
    SetComponentLookup(nullptr);
    // Comes last: GoogleTest calls TearDown even after a failed SetUp, and by now the saved values
    // are there to restore.
    ASSERT_TRUE(MsoInitialize());
}

void OfficeTest::TearDown()
{
    MsoUninitialize();
    SetComponentLookup(nullptr);
    SetOfficeSettings(savedSettings_);
    qputenv("PATH", savedPath_);
    qputenv("TMPDIR", savedTmp_);
}

QString OfficeTest::Folder(const QString& name)
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return TestEnvironment::MakeFolder(QString::fromUtf8(info->test_suite_name()) + QLatin1Char('/') +
                                       QString::fromUtf8(info->name()) + QLatin1Char('/') + name);
}

void OfficeTest::InstallFakeOffice(const QString& body)
{
    const QString bin = fakeBin_ = Folder(QStringLiteral("fake-bin"));
    const QString script = bin + QStringLiteral("/soffice");
    ASSERT_TRUE(WriteFile(script, "#!/bin/sh\n" + body.toUtf8() + "\n"));
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Built on the saved PATH, not the current one, so a second call or an earlier HideOffice
    // leaves no trace, and the script still finds tools such as touch and sleep.
    qputenv("PATH", QFile::encodeName(bin) + ':' + savedPath_);
}

void OfficeTest::HideOffice()
{
    qputenv("PATH", QFile::encodeName(Folder(QStringLiteral("empty-bin"))));
}

void OfficeTest::SetTimeoutMs(int ms)
{
    OfficeSettings settings = CurrentOfficeSettings();
    settings.timeout = std::chrono::milliseconds(ms);
    SetOfficeSettings(settings);
}

UsersOwnOffice::UsersOwnOffice() : process_(new SessionLeader)
{
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->start(QStringLiteral("soffice"), {QStringLiteral("--headless"), QStringLiteral("--norestore")});
    // Stays 0 when the start failed. The destructor and IsRunning check for that, since kill with
    // pid 0 would address the test's own process group.
    if (process_->waitForStarted())
        group_ = process_->processId();
}

UsersOwnOffice::~UsersOwnOffice()
{
    if (group_ > 0)
        ::kill(-static_cast<pid_t>(group_), SIGKILL);
    process_->waitForFinished(10000);
    delete process_;
    // A killed office cannot delete its lock, and one left behind would make the next
    // WaitUntilRunning succeed at once.
    QFile::remove(UserProfileLock());
}

bool UsersOwnOffice::WaitUntilRunning()
{
    return WaitUntil([] { return QFileInfo::exists(UserProfileLock()); }, 30000);
}

bool UsersOwnOffice::IsRunning() const
{
    // Signal 0 sends nothing; it only asks whether the group still has a process.
    return group_ > 0 && ::kill(-static_cast<pid_t>(group_), 0) == 0 && QFileInfo::exists(UserProfileLock());
}

}  // namespace velqo::test
