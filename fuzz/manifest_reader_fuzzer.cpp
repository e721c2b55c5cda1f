// Arbitrary bytes as an update manifest: reading and comparing it with an
// installed tree may fail but never crash, hang or misuse memory, and no
// file entry that survives reading may carry a path instead of a bare name.
#include "libbedrock/safe_name.h"
#include "libbedrock/update_manifest.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

velqo::DirectoryTree InstalledTree()
{
    velqo::DirectoryTree root(L"rootdir");
    velqo::FileProperties file;
    file.file_name = L"/opt/mirolan/mirolan";
    file.digests = L"0123456789abcdef0123456789abcdef";
    root.AddFile(file);
    velqo::DirectoryTree plugins(L"/opt/mirolan/plugins");
    plugins.AddFile(file);
    root.AddDirectoryTree(plugins);
    return root;
}

void CheckNames(velqo::DirectoryTree& tree)
{
    for (const velqo::FileProperties& file : tree.GetFilePropertielist()) {
        if (!velqo::IsSafeName(QString::fromStdWString(file.file_name)))
            std::abort();
    }
    for (tree.directory_first(); !tree.directory_is_done(); tree.directory_next())
        CheckNames(tree.directory_current_item());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    velqo::DirectoryTree remote;
    if (!velqo::ParseJsonTree(text.toStdWString(), &remote))
        return 0;
    CheckNames(remote);
    velqo::DirectoryTree local = InstalledTree();
    std::vector<velqo::FileProperties> list;
    velqo::GetDirectoryFileList(&remote, &local, &list);
    velqo::NextDirectory(&remote, &local, &list);
    return 0;
}
