/*
 * Fills a tree of folders and files from disk and prints it to a log category.
 * DirectoryTreeQtImpl::FileFind lists one folder, appends its files and calls itself for each
 * child folder; ShowDirectoryTree then visits the nodes in the same nested way, files before child
 * folders.
 */
#include "libbedrock/directory_tree.h"

#include "libbedrock/manifest_log.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace velqo {

DirectoryTree::DirectoryTree(const std::wstring& name) : dir_name_(name) {}

void DirectoryTree::FileFind(const std::wstring&) {}

void DirectoryTree::ShowDirectoryTree()
{
    qCDebug(manifestLog).noquote() << QString::fromStdWString(dir_name_);
    for (const FileProperties& file : files_) {
        qCDebug(manifestLog).noquote()
            << QString::fromStdWString(file.file_name) << QString::fromStdWString(file.digests);
    }
    for (DirectoryTree& child : children_)
        child.ShowDirectoryTree();
}

// Appends to what the tree already holds and leaves dir_name_ alone, so a second call on the same
// tree lists the entries twice. Digests and url stay empty.
void DirectoryTreeQtImpl::FileFind(const std::wstring& folder)
{
    const QFileInfoList entries =
        QDir(QString::fromStdWString(folder))
            .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        const std::wstring path = entry.absoluteFilePath().toStdWString();
        if (entry.isDir()) {
            // A linked folder could lead back up the tree.
            if (entry.isSymLink())
                continue;
            // The child is filled before it is stored, because children_ keeps a plain
            // DirectoryTree copy, whose own FileFind does nothing.
            DirectoryTreeQtImpl child(path);
            child.FileFind(path);
            children_.push_back(child);
        } else {
            FileProperties file;
            file.file_name = path;
            files_.push_back(file);
        }
    }
}

}  // namespace velqo

namespace velqo {
// Off by default: a manifest of thousands of entries would flood the output.
Q_LOGGING_CATEGORY(manifestLog, "mirolan.manifest", QtInfoMsg)
}  // namespace velqo
