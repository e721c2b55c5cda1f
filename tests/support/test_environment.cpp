#include "tests/support/test_environment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace velqo::test {

namespace {

QString& RootPath()
{
    static QString root;
    return root;
}

void SetEnv(const char* name, const QString& folder)
{
    QDir().mkpath(folder);
    ::setenv(name, QFile::encodeName(folder).constData(), 1);
}

}  // namespace

void TestEnvironment::Prepare()
{
    std::string pattern = (QDir::tempPath() + QStringLiteral("/mirolan-test-XXXXXX")).toStdString();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create the test folder");
    RootPath() = QString::fromStdString(pattern);
    const QString root = RootPath();
    // GStreamer's plugin registry is shared by the test programs: in a fresh
    // cache each program's first pipeline waited for a scan of every plugin,
    // seconds on a busy machine, and events queued behind it missed their
    // tests' waits. (GStreamer writes the file whole, under a new name; one
    // per user, as it is the user's alone.)
    if (!qEnvironmentVariableIsSet("GST_REGISTRY"))
        ::setenv("GST_REGISTRY",
                 QFile::encodeName(QDir::tempPath() +
                                   QStringLiteral("/mirolan-tests-gstreamer-registry-%1.bin").arg(::getuid()))
                     .constData(),
                 1);
    SetEnv("HOME", root + QStringLiteral("/home"));
    SetEnv("APPDATA", root + QStringLiteral("/appdata"));
    SetEnv("XDG_CONFIG_HOME", root + QStringLiteral("/home/.config"));
    SetEnv("XDG_DATA_HOME", root + QStringLiteral("/home/.local/share"));
    SetEnv("XDG_CACHE_HOME", root + QStringLiteral("/home/.cache"));
    SetEnv("XDG_RUNTIME_DIR", root + QStringLiteral("/runtime"));
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    SetEnv("TMPDIR", root + QStringLiteral("/tmp"));
    // What the code writes into the working folder (the user-action records,
    // say) lands in the scratch folder, never beside the sources.
    const QString work = root + QStringLiteral("/cwd");
    QDir().mkpath(work);
    if (!QDir::setCurrent(work))
        throw std::runtime_error("cannot enter the test's working folder");
}

void TestEnvironment::Cleanup()
{
    if (!RootPath().isEmpty() && !qEnvironmentVariableIsSet("MIROLAN_KEEP_TEST_FILES"))
        QDir(RootPath()).removeRecursively();
}

QString TestEnvironment::Root()
{
    return RootPath();
}

QString TestEnvironment::MakeFolder(const QString& name)
{
    // Without a root the folder would land beside the system's own.
    if (RootPath().isEmpty())
        qFatal("TestEnvironment::MakeFolder before Prepare");
    const QString folder = RootPath() + QStringLiteral("/work/") + name;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

}  // namespace velqo::test
