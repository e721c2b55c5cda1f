/*
 * Builds an update manifest from a local folder. The tree is filled by FileFind, then
 * DirectoryTreeDigests computes the digests, and DirectoryTreeToJson copies them into JSON, so
 * this order must be kept. The JSON has the members that ParseJsonTree reads: a header, and under
 * data a folder with its files and nested folders.
 */
#include "libbedrock/update_manifest.h"

#include "libbedrock/md5_file_digest.h"
#include "libbedrock/url_scrambler.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace velqo {

namespace {

QString BareName(const std::wstring& path)
{
    const QString text = QString::fromStdWString(path);
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole text; "a/b.txt" gives
    // "b.txt".
    return text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
}

}  // namespace

// Must end with a slash, because the file name is appended directly.
std::wstring ManifestDownloadBase()
{
    return L"http://update.mirolan.lan/files/";
}

// Opens each file by its file_name, which must therefore still be a usable path here, not a bare
// name. Overwrites the digests in place, then does the same for each subfolder.
void DirectoryTreeDigests(DirectoryTree* tree)
{
    Md5FileDigest digest;
    for (FileProperties& file : tree->GetFilePropertielist()) {
        const QByteArray path = QFile::encodeName(QString::fromStdWString(file.file_name));
        file.digests = QString::fromStdString(digest.FileDigest(path.toStdString())).toStdWString();
    }
    for (tree->directory_first(); !tree->directory_is_done(); tree->directory_next())
        DirectoryTreeDigests(&tree->directory_current_item());
}

void GetDirectoryTreeFromLocal(const std::wstring& folder, const std::wstring&, DirectoryTree* tree)
{
    // A fixed name instead of the folder's own: GetDirectoryFileList compares folder names before
    // it compares files.
    tree->SetDirectoryName(L"rootdir");
    tree->FileFind(folder);
    DirectoryTreeDigests(tree);
    tree->ShowDirectoryTree();
}

// Writes one folder and, by recursion, those below it. The tree changes too: each file's url is
// set and the folder cursors move.
void DirectoryTreeToJson(DirectoryTree* tree, QJsonObject* json)
{
    QJsonArray files;
    for (FileProperties& file : tree->GetFilePropertielist()) {
        const QString name = BareName(file.file_name);
        // Made of the base and the bare name; the folder is not part of it.
        const QString address = QString::fromStdWString(ManifestDownloadBase()) + name;
        QString scrambled;
        UrlEncryption(address, scrambled);
        // The tree keeps the plain address, while the JSON receives the scrambled one.
        file.url = address.toStdWString();
        files.append(QJsonObject{{QStringLiteral("file_name"), name},
                                 {QStringLiteral("digests"), QString::fromStdWString(file.digests)},
                                 {QStringLiteral("url"), scrambled}});
    }
    QJsonArray children;
    for (tree->directory_first(); !tree->directory_is_done(); tree->directory_next()) {
        QJsonObject child;
        DirectoryTreeToJson(&tree->directory_current_item(), &child);
        children.append(child);
    }
    (*json)[QStringLiteral("dir_name")] = QString::fromStdWString(tree->GetDirectoryName());
    (*json)[QStringLiteral("file_list")] = files;
    (*json)[QStringLiteral("next")] = children;
}

void DirectoryTreeWriteFile(const std::wstring& folder, const std::wstring& manifest)
{
    DirectoryTreeQtImpl tree(folder);
    tree.FileFind(folder);
    // Has to come before the conversion below, which only copies the digests already in the tree.
    DirectoryTreeDigests(&tree);

    QJsonObject data;
    DirectoryTreeToJson(&tree, &data);
    const QJsonObject header{{QStringLiteral("version"), QStringLiteral("0.0.0.1")},
                             {QStringLiteral("detail"), QStringLiteral("New version：Velqo 0.0.0.1")}};
    const QJsonDocument document(
        QJsonObject{{QStringLiteral("header"), header}, {QStringLiteral("data"), data}});
    // QSaveFile writes to a temporary file and puts it in place on commit, so a reader sees either
    // the previous manifest or the complete new one.
    QSaveFile file(QString::fromStdWString(manifest));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    file.write(document.toJson(QJsonDocument::Indented));
    // Until this call the target is untouched; after a failed write, commit discards the new
    // content.
    file.commit();
}

}  // namespace velqo
