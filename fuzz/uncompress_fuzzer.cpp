// Arbitrary bytes as an update package: unpacking may fail but never crash,
// and nothing may appear anywhere but below the target folder. The target
// sits two levels down in a private sandbox, so "../" escapes show up there.
#include "libbedrock/zip_file.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <string>

namespace {

constexpr char kPattern[] = "/tmp/mirolan-unzip-fuzz-XXXXXX";

// Plain storage, alive until the very end of the process, filled once.
char g_sandbox[sizeof kPattern] = "";

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return ::remove(path);
}

// Removes the sandbox, and only a path that mkdtemp made from the pattern.
void RemoveSandbox()
{
    if (std::strlen(g_sandbox) == sizeof kPattern - 1 &&
        std::strncmp(g_sandbox, kPattern, sizeof kPattern - 7) == 0)
        ::nftw(g_sandbox, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

QString Sandbox()
{
    if (g_sandbox[0] == '\0') {
        std::memcpy(g_sandbox, kPattern, sizeof kPattern);
        if (!::mkdtemp(g_sandbox))
            std::abort();
        std::atexit(RemoveSandbox);
    }
    return QString::fromLatin1(g_sandbox);
}

// Only the archive, the box and what lies below the target may exist.
void CheckSandbox(const QString& root, const QString& target)
{
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path == root + "/in.zip" || path == root + "/box" || path == target ||
            path.startsWith(target + "/"))
            continue;
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString root = Sandbox();
    const QString target = root + "/box/target";
    QDir(root + "/box").removeRecursively();
    QDir().mkpath(target);
    {
        QFile archive(root + "/in.zip");
        if (!archive.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        archive.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    velqo::ZipFile().Uncompress((root + "/in.zip").toStdWString(), target.toStdWString());
    CheckSandbox(root, target);
    return 0;
}
