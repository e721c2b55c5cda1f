/*
 * Builds the surroundings in which the report sender's tests run: a crash folder with two dumps, a
 * program folder with a config file, and a script in the client's place. The config points each
 * API address at a local HTTP stub owned by the fixture. The script adds a line to a log on every
 * start, and ClientStarts counts those lines.
 */
#include "tests/faultmailer/faultmailer_fixture.h"

#include "libcomms/http_request_url.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>
#include <libconfig.h++>

namespace velqo::test {

namespace {

// Shared by all fixtures in the process, so each one gets folders of its own.
int round = 0;

}  // namespace

FaultmailerFolders::FaultmailerFolders() : stub_(std::make_unique<HttpStub>())
{
    const QString name = QString::number(++round);
    program_ = TestEnvironment::MakeFolder("program_" + name);
    crash_ = TestEnvironment::MakeFolder("appdata_" + name) + "/mirolan/crash_reports";
    WriteFile(crash_ + "/mirolan-2.0.1.0-20240101120000-10-10.dmp", "MIROLAN CRASH DUMP 1\nfirst\n");
    WriteFile(crash_ + "/older/mirolan-2.0.1.0-20230101120000-9-9.dmp", "MIROLAN CRASH DUMP 1\nolder\n");
    WriteConfig();
    const QString client = program_ + "/mirolan";
    WriteFile(client, "#!/bin/sh\necho started >> \"$(dirname \"$0\")/client_starts.log\"\n");
    // A newly written file is not executable, and without this bit the script could not be
    // started.
    QFile::setPermissions(client, QFile::permissions(client) | QFile::ExeOwner);
}

// Every endpoint on the stub; the log upload's own path is not the one the
// sender posts to.
void FaultmailerFolders::WriteConfig()
{
    libconfig::Config config;
    libconfig::Setting& application = config.getRoot().add("application", libconfig::Setting::TypeGroup);
    libconfig::Setting& api = application.add("api", libconfig::Setting::TypeGroup);
    // Each key gets the stub's address with the key's own name as the path, so a request shows
    // which setting it came from.
    for (std::size_t k = 0; k < kUrlKeyCount; ++k)
        api.add(UrlKeyName(k), libconfig::Setting::TypeString) =
            stub_->Url(QStringLiteral("/api/") + UrlKeyName(k)).toStdString();
    application.add("encrypt", libconfig::Setting::TypeGroup).add("isencrypt", libconfig::Setting::TypeInt) =
        0;
    config.writeFile(QFile::encodeName(program_ + "/mirolan.cfg").constData());
}

int FaultmailerFolders::ClientStarts() const
{
    // Before the first start there is no log; it reads as empty and counts as 0.
    return ReadFile(program_ + "/client_starts.log").count('\n');
}

QStringList FaultmailerFolders::Members(const QString& archive)
{
    QProcess unzip;
    // With -Z1 unzip prints one member name per line, folders with a closing slash. If it cannot
    // run, the list is empty.
    unzip.start("unzip", {"-Z1", archive});
    unzip.waitForFinished(30000);
    return QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

void FaultmailerFolders::WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failure ends just this function; the constructor that called it carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray FaultmailerFolders::ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace velqo::test
