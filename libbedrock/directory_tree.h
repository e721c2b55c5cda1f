#pragma once

#include "libbedrock/file_properties.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velqo {

// One folder of an update manifest or of an installation: its files and its
// child folders, with cursors for walking both lists.
class DirectoryTree {
public:
    DirectoryTree() = default;
    explicit DirectoryTree(const std::wstring& name);
    DirectoryTree(const DirectoryTree&) = default;
    DirectoryTree& operator=(const DirectoryTree&) = default;
    virtual ~DirectoryTree() = default;

    std::wstring GetDirectoryName() const { return dir_name_; }
    void SetDirectoryName(const std::wstring& name) { dir_name_ = name; }
    void AddFile(const FileProperties& file) { files_.push_back(file); }
    void AddDirectoryTree(const DirectoryTree& tree) { children_.push_back(tree); }

    // Fills the tree from a folder on disk; the plain tree reads nothing.
    virtual void FileFind(const std::wstring& folder);
    // Prints the tree to the debug output.
    virtual void ShowDirectoryTree();

    virtual void file_list_first() { file_cursor_ = 0; }
    virtual void file_list_next() { ++file_cursor_; }
    virtual FileProperties& file_list_current_item() { return files_.at(file_cursor_); }
    virtual std::vector<FileProperties>& GetFilePropertielist() { return files_; }
    virtual bool file_list_is_done() { return file_cursor_ >= static_cast<int32_t>(files_.size()); }

    virtual void directory_first() { child_cursor_ = 0; }
    virtual void directory_next() { ++child_cursor_; }
    virtual DirectoryTree& directory_current_item() { return children_.at(child_cursor_); }
    virtual bool directory_is_done() { return child_cursor_ >= static_cast<int32_t>(children_.size()); }

protected:
    std::vector<FileProperties> files_;
    std::vector<DirectoryTree> children_;
    int32_t file_cursor_ = 0;
    int32_t child_cursor_ = 0;
    std::wstring dir_name_;
};

// A tree filled by walking a folder: entries in name order ignoring case,
// files and child folders named by absolute path, hidden entries and linked
// folders left out.
class DirectoryTreeQtImpl : public DirectoryTree {
public:
    using DirectoryTree::DirectoryTree;
    void FileFind(const std::wstring& folder) override;
};

}  // namespace velqo
