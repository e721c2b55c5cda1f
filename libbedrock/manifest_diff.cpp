/*
 * Compares the remote manifest tree with the local one and collects the files to fetch. Files are
 * matched by digest, not by name, and folders by the last component of their name, wherever they
 * sit in the local tree. The walks use the cursor stored in each tree, so remote and local must be
 * separate objects.
 */
#include "libbedrock/update_manifest.h"

namespace velqo {

namespace {

std::wstring LastComponent(const std::wstring& name)
{
    const size_t slash = name.rfind(L'/');
    return slash == std::wstring::npos ? name : name.substr(slash + 1);
}

}  // namespace

// Accepts exactly the form MD5::toString produces: 32 hex digits in lower case.
bool IsWellFormedDigest(const std::wstring& digest)
{
    if (digest.size() != 32)
        return false;
    for (wchar_t c : digest) {
        if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f')))
            return false;
    }
    return true;
}

bool IsFileExist(const std::wstring& digest, DirectoryTree* tree)
{
    // A malformed or empty digest counts as absent, so two files without a digest never match each
    // other and the remote one is listed.
    if (!IsWellFormedDigest(digest))
        return false;
    for (const FileProperties& file : tree->GetFilePropertielist()) {
        if (file.digests == digest)
            return true;
    }
    return false;
}

// Looks at direct children only and compares whole names. The cursor of other stays on the match.
bool IsDirectoryExist(DirectoryTree* tree, DirectoryTree* other)
{
    for (other->directory_first(); !other->directory_is_done(); other->directory_next()) {
        if (other->directory_current_item().GetDirectoryName() == tree->GetDirectoryName())
            return true;
    }
    return false;
}

// Searches depth first, testing a child before its descendants; the first match wins. When nothing
// matches, result is left unchanged.
bool GetDirectoryTreeByName(const std::wstring& name, DirectoryTree* tree, DirectoryTree* result)
{
    // Index loop: the recursion below moves the child's own cursor only.
    for (tree->directory_first(); !tree->directory_is_done(); tree->directory_next()) {
        DirectoryTree& child = tree->directory_current_item();
        if (LastComponent(child.GetDirectoryName()) == name) {
            *result = child;
            return true;
        }
        if (GetDirectoryTreeByName(name, &child, result))
            return true;
    }
    return false;
}

int GetDirectoryFileList(DirectoryTree* remote, DirectoryTree* local, std::vector<FileProperties>* list)
{
    // Local names may be full paths: remote "lang" matches local "/opt/app/lang". If the names
    // differ, every remote file is listed.
    const bool same_folder = remote->GetDirectoryName() == LastComponent(local->GetDirectoryName());
    for (const FileProperties& file : remote->GetFilePropertielist()) {
        if (!same_folder || !IsFileExist(file.digests, local))
            list->push_back(file);
    }
    return 0;
}

namespace {

// Lists the files of every descendant folder of remote, each with its path
// under prefix.
void ListDescendants(DirectoryTree* remote, DirectoryTree* local, const std::wstring& prefix,
                     std::vector<ChangedFile>* list)
{
    for (remote->directory_first(); !remote->directory_is_done(); remote->directory_next()) {
        DirectoryTree& child = remote->directory_current_item();
        // With prefix "plugins/" and child "audio" this is "plugins/audio/", which goes in front
        // of each file name.
        const std::wstring folder = prefix + child.GetDirectoryName() + L'/';
        // Made anew for each child, so a folder with no local match is compared with an empty tree
        // and all its files are listed.
        DirectoryTree twin;
        GetDirectoryTreeByName(child.GetDirectoryName(), local, &twin);
        std::vector<FileProperties> files;
        GetDirectoryFileList(&child, &twin, &files);
        for (const FileProperties& file : files)
            list->push_back({folder + file.file_name, file});
        // Passes the whole local tree, not the twin, so each lookup starts from the top again.
        ListDescendants(&child, local, folder, list);
    }
}

}  // namespace

// Covers the descendant folders only, without the root's own files, and drops the paths.
bool NextDirectory(DirectoryTree* remote, DirectoryTree* local, std::vector<FileProperties>* list)
{
    std::vector<ChangedFile> changed;
    ListDescendants(remote, local, std::wstring(), &changed);
    for (const ChangedFile& file : changed)
        list->push_back(file.file);
    return true;
}

std::vector<ChangedFile> ListChangedFiles(DirectoryTree* remote, DirectoryTree* local)
{
    // The root's files come first and get no folder prefix.
    std::vector<FileProperties> top;
    GetDirectoryFileList(remote, local, &top);
    std::vector<ChangedFile> changed;
    for (const FileProperties& file : top)
        changed.push_back({file.file_name, file});
    ListDescendants(remote, local, std::wstring(), &changed);
    return changed;
}

}  // namespace velqo
