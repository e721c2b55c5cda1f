/*
 * Turns manifest JSON into a DirectoryTree under limits on bytes, entries and depth. One
 * ReadBudget passes through the whole recursion and gathers the failures, which ParseJsonTree
 * checks at the end. ParseJsonTree reads into a copy and assigns it only on success, so a refused
 * manifest leaves the caller's tree as it was. The file and text entry points all lead to it,
 * while JsonTreeIterator reads straight into the given tree.
 */
#include "libbedrock/update_manifest.h"

#include "libbedrock/manifest_log.h"
#include "libbedrock/regular_file.h"
#include "libbedrock/safe_name.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

namespace velqo {

namespace {

// What a manifest may still spend while it is read, and the first file
// name that could not be installed safely.
struct ReadBudget {
    // Shared by files and folders of all levels, so it limits the total, not the size of a single
    // list.
    int entries = kMaxManifestEntries;
    bool exceeded = false;
    QString unsafe_name;
    // Kept apart from unsafe_name because the refused name may itself be empty.
    bool unsafe = false;

    // Charges one entry and tells whether reading may go on. With 2 entries left, two calls
    // succeed and the third brings the count to -1. Once exceeded is set, each later call returns
    // false too, which ends the enclosing loops.
    bool Spend(int depth)
    {
        if (depth > kMaxManifestDepth || --entries < 0)
            exceeded = true;
        return !exceeded;
    }
};

// Folder names are made safe, whereas ReadFiles refuses a file name that is not. An empty name
// stays empty.
std::wstring FolderName(const QJsonObject& object)
{
    const QString name = object.value(QStringLiteral("dir_name")).toString();
    return (name.isEmpty() ? name : MakeSafeName(name)).toStdWString();
}

void ReadFiles(const QJsonArray& list, DirectoryTree* tree, ReadBudget& budget, int depth)
{
    // The size is tested first, so the end of the list costs no entry. Elements that are not
    // objects are skipped below but have been charged.
    for (int i = 0; i < list.size() && budget.Spend(depth); ++i) {
        qCDebug(manifestLog).noquote() << QStringLiteral("element: [%1]").arg(i);
        if (!list.at(i).isObject())
            continue;
        const QJsonObject object = list.at(i).toObject();
        FileProperties file;
        const QString name = object.value(QStringLiteral("file_name")).toString();
        // The updater saves the file under this name: only a bare name will do,
        // and a manifest with any other is not installed in part.
        if (!IsSafeName(name)) {
            // Keeps the first offender for the message; reading goes on, and ParseJsonTree refuses
            // the manifest afterwards.
            if (!budget.unsafe)
                budget.unsafe_name = name;
            budget.unsafe = true;
            continue;
        }
        file.file_name = name.toStdWString();
        file.digests = object.value(QStringLiteral("digests")).toString().toStdWString();
        file.url = object.value(QStringLiteral("url")).toString().toStdWString();
        tree->AddFile(file);
    }
}

// Fills tree from one folder object and then its subfolders. A value that is not an object leaves
// tree untouched; a missing list reads as an empty array.
int ReadFolder(const QJsonValue& value, DirectoryTree* tree, ReadBudget& budget, int depth)
{
    qCDebug(manifestLog).noquote() << QString(37, QLatin1Char('-'));
    if (!value.isObject())
        return value.type();
    const QJsonObject object = value.toObject();
    tree->SetDirectoryName(FolderName(object));
    ReadFiles(object.value(QStringLiteral("file_list")).toArray(), tree, budget, depth);
    const QJsonArray next = object.value(QStringLiteral("next")).toArray();
    // The deeper level is charged before the recursive call, so kMaxManifestDepth also bounds the
    // call stack.
    for (int i = 0; i < next.size() && budget.Spend(depth + 1); ++i) {
        DirectoryTree child;
        ReadFolder(next.at(i), &child, budget, depth + 1);
        tree->AddDirectoryTree(child);
    }
    return value.type();
}

}  // namespace

int JsonTreeIterator(const QJsonValue& value, DirectoryTree* tree)
{
    ReadBudget budget;
    return ReadFolder(value, tree, budget, 0);
}

// False means too long, not valid JSON, over the budget or holding an unsafe file name. Valid JSON
// without an object root or a "data" object returns true and leaves tree unchanged.
bool ParseJsonTree(const std::wstring& text, DirectoryTree* tree)
{
    const QByteArray bytes = QString::fromStdWString(text).toUtf8();
    // The limit counts UTF-8 bytes, not characters.
    if (bytes.size() > kMaxManifestBytes)
        return false;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    if (!document.isObject())
        return true;
    const QJsonObject root = document.object();
    const QJsonObject header = root.value(QStringLiteral("header")).toObject();
    qCDebug(manifestLog).noquote() << header.value(QStringLiteral("version")).toString()
                                   << header.value(QStringLiteral("detail")).toString();
    const QJsonValue data = root.value(QStringLiteral("data"));
    if (!data.isObject())
        return true;
    // Read into a copy so that a manifest over the limits changes nothing.
    DirectoryTree read(*tree);
    ReadBudget budget;
    ReadFolder(data, &read, budget, 0);
    // Tested only after the whole read, since ReadFolder's result is just the JSON type and says
    // nothing about the limits.
    if (budget.exceeded)
        return false;
    if (budget.unsafe) {
        qDebug().noquote() << QStringLiteral("manifest refused: the file name \"%1\" is not a bare name")
                                  .arg(budget.unsafe_name);
        return false;
    }
    *tree = read;
    return true;
}

bool ParseJsonTreeFromFile(const std::wstring& path, DirectoryTree* tree)
{
    QByteArray bytes;
    // The same byte limit applies here, before the text is converted and parsed.
    if (!ReadRegularFile(QString::fromStdWString(path), kMaxManifestBytes, bytes))
        return false;
    return ParseJsonTree(QString::fromUtf8(bytes).toStdWString(), tree);
}

bool GetDirectoryTreeFromConfigFile(const std::wstring& path, DirectoryTree* tree)
{
    return ParseJsonTreeFromFile(path, tree);
}

bool GetDirectoryTreeFromJson(const std::wstring& text, DirectoryTree* tree)
{
    const bool parsed = ParseJsonTree(text, tree);
    // Runs after a failed parse as well and then shows what tree held before.
    tree->ShowDirectoryTree();
    return parsed;
}

}  // namespace velqo
