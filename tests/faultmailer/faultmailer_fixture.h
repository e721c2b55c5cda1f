#pragma once

#include "tests/support/http_stub.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace velqo::test {

// A program folder with "mirolan.cfg" pointing at a loopback stub and a
// stand-in client that notes each start, and a crash folder with dumps.
class FaultmailerFolders {
public:
    FaultmailerFolders();

    HttpStub& Stub() { return *stub_; }
    const QString& ProgramFolder() const { return program_; }
    const QString& CrashFolder() const { return crash_; }
    QString Archive() const { return crash_ + "/crash_reports.zip"; }
    int ClientStarts() const;

    // The archive's member names (unzip -Z1).
    static QStringList Members(const QString& archive);
    static void WriteFile(const QString& path, const QByteArray& bytes);
    static QByteArray ReadFile(const QString& path);

private:
    void WriteConfig();

    std::unique_ptr<HttpStub> stub_;
    QString program_;
    QString crash_;
};

}  // namespace velqo::test
