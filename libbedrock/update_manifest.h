#pragma once

#include "libbedrock/directory_tree.h"
#include "libbedrock/file_properties.h"

#include <QJsonObject>
#include <QJsonValue>

#include <string>
#include <vector>

namespace velqo {

// Limits on a manifest read from outside.
constexpr qint64 kMaxManifestBytes = 32 << 20;
constexpr int kMaxManifestEntries = 200000;  // files and folders together
constexpr int kMaxManifestDepth = 32;

// True for 32 lower-case hex digits; nothing else ever counts as verified.
bool IsWellFormedDigest(const std::wstring& digest);

// Local side.
void DirectoryTreeDigests(DirectoryTree* tree);
// Names the tree "rootdir", walks the folder and fills the digests. The
// second text plays no part.
void GetDirectoryTreeFromLocal(const std::wstring& folder, const std::wstring& unused, DirectoryTree* tree);

// Writing. Every file is written under its bare name with the scrambled
// download address; the entry's url becomes the plain address.
void DirectoryTreeToJson(DirectoryTree* tree, QJsonObject* json);
// Walks the folder and writes its manifest; failures are not reported.
void DirectoryTreeWriteFile(const std::wstring& folder, const std::wstring& manifest);
// The address the writer puts before every file name.
std::wstring ManifestDownloadBase();

// Reading. False when the file cannot be read, is larger than the limit,
// is not JSON, exceeds the entry or depth limits, or lists a file whose name
// is not a safe bare name (the reason goes to the debug output); the tree is
// then left as it was. Folder names are made safe (the writer names folders
// by their paths). JsonTreeIterator alone drops unsafe file entries.
bool ParseJsonTreeFromFile(const std::wstring& path, DirectoryTree* tree);
bool GetDirectoryTreeFromConfigFile(const std::wstring& path, DirectoryTree* tree);
bool ParseJsonTree(const std::wstring& text, DirectoryTree* tree);
bool GetDirectoryTreeFromJson(const std::wstring& text, DirectoryTree* tree);
// Reads one folder object into tree; returns the value's JSON type number
// (5 for an object). Anything else leaves the tree unchanged.
int JsonTreeIterator(const QJsonValue& value, DirectoryTree* tree);

// Comparison.
// Appends the remote folder's files to download: all of them when the local
// folder's last name differs, else those whose digest no local file has.
int GetDirectoryFileList(DirectoryTree* remote, DirectoryTree* local, std::vector<FileProperties>* list);
// The same for every descendant folder of the remote tree.
bool NextDirectory(DirectoryTree* remote, DirectoryTree* local, std::vector<FileProperties>* list);
// One file to download with its path below the program folder: the
// manifest's top folder stands for the program folder itself
// ("skins/a.png").
struct ChangedFile {
    std::wstring path;
    FileProperties file;
};
// What GetDirectoryFileList followed by NextDirectory lists, in the same
// order, each entry with its path.
std::vector<ChangedFile> ListChangedFiles(DirectoryTree* remote, DirectoryTree* local);
// Depth first search for a descendant whose last name component is name.
bool GetDirectoryTreeByName(const std::wstring& name, DirectoryTree* tree, DirectoryTree* result);
// True when one of the tree's own files has exactly this well-formed digest.
bool IsFileExist(const std::wstring& digest, DirectoryTree* tree);
// True when one of other's children has tree's name.
bool IsDirectoryExist(DirectoryTree* tree, DirectoryTree* other);

}  // namespace velqo
