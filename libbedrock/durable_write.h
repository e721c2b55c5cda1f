#pragma once

#include <string>

namespace velqo {

// Replaces the whole content of the file at path with bytes and syncs it to
// disk. The new content goes to a temporary file beside the target, which is
// synced and renamed over it, and then the folder is synced, so a reader sees
// the old file or the new one, never a mix. A path that is a symbolic link
// is written at its target and stays a link. When the folder refuses the
// temporary file or the rename but the file itself is writable, the file is
// rewritten in place instead. Every write is checked: on any failure the
// result is false and the old content is left byte for byte as it was.
bool WriteFileDurably(const std::string& path, const std::string& bytes);

// Syncs the folder that holds path, so a rename or unlink in it survives a
// power loss. False when the folder cannot be opened or synced.
bool SyncParentFolder(const std::string& path);

// Syncs a file's content to disk; false when it cannot be opened or synced.
bool SyncFileContent(const std::string& path);

}  // namespace velqo
