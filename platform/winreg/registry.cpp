/*
 * Keeps a small registry in JSON files, one per hive, in the folder RegistryFolder names. A handle
 * holds no data, only the hive's name and the path from its root. The calls that read or change
 * keys take the store mutex, load the whole hive and walk the path afresh; a change writes the
 * whole hive back. So a handle sees what was changed through others, and reading or setting a
 * value through it fails with ERROR_FILE_NOT_FOUND once its key is deleted. Opened and created
 * handles belong to the caller until RegCloseKey.
 */
#include "platform/winreg/registry.h"

#include "libbedrock/directory_manager.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringList>

#include <cstring>
#include <mutex>

namespace velqo {

// Filled with braces by position, so the order of the fields matters. path keeps the caller's
// spelling; the lookups lower its case.
struct RegistryKey {
    QString hive;
    QStringList path;
    bool predefined = false;
    // Only RegSetValueExW looks at this.
    REGSAM access = 0;
};

namespace {

RegistryKey g_classes_root{QStringLiteral("HKEY_CLASSES_ROOT"), {}, true, KEY_ALL_ACCESS};
RegistryKey g_current_user{QStringLiteral("HKEY_CURRENT_USER"), {}, true, KEY_ALL_ACCESS};
RegistryKey g_local_machine{QStringLiteral("HKEY_LOCAL_MACHINE"), {}, true, KEY_ALL_ACCESS};

// Held from load to save, so two threads cannot both start from the same hive and one lose the
// other's change.
std::mutex& StoreMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString& ChosenFolder()
{
    static QString folder;
    return folder;
}

// A node is an object with "name", "keys" and "values". Entries of the last two are filed under
// their lower-case name and keep the spelling in "name": the key Software lies under "software".
const QString kKeys = QStringLiteral("keys");
const QString kValues = QStringLiteral("values");
const QString kName = QStringLiteral("name");
const QString kData = QStringLiteral("data");
const QString kType = QStringLiteral("type");

QString HiveFile(const QString& hive)
{
    return RegistryFolder() + QLatin1Char('/') + hive + QStringLiteral(".json");
}

// A missing file, or one that does not parse, reads as an empty hive, so the first RegCreateKeyExW
// needs no set-up.
QJsonObject LoadHive(const QString& hive)
{
    QFile file(HiveFile(hive));
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool SaveHive(const QString& hive, const QJsonObject& root)
{
    if (!QDir().mkpath(RegistryFolder()))
        return false;
    // Goes to a temporary file that commit renames over the old one, so a failed save leaves the
    // previous hive whole. commit also reports a write that failed before it.
    QSaveFile file(HiveFile(hive));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(root).toJson());
    return file.commit();
}

// "a\b\\c" → ["a", "b", "c"]: empty parts are left out.
QStringList SplitPath(const wchar_t* sub_key)
{
    // No sub key means the key itself.
    if (!sub_key)
        return {};
    return QString::fromWCharArray(sub_key).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// The node at path inside node; false when a key on the way is missing.
bool FindNode(const QJsonObject& root, const QStringList& path, QJsonObject& node)
{
    // An empty path ends with the root, so a predefined key can be opened before its file exists.
    node = root;
    for (const QString& part : path) {
        const QJsonValue next = node.value(kKeys).toObject().value(part.toLower());
        if (!next.isObject())
            return false;
        node = next.toObject();
    }
    return true;
}

// Replaces the node at path (made where missing) through a change.
template <typename Change>
QJsonObject UpdateNode(QJsonObject node, const QStringList& path, int depth, Change change)
{
    if (depth == path.size()) {
        change(node);
        return node;
    }
    // QJsonObject is a value and child a copy, so each level must put the changed child back into
    // keys and keys into node. For Software\Classes the change runs at depth 2, then Classes goes
    // into Software and Software into the root.
    QJsonObject keys = node.value(kKeys).toObject();
    QJsonObject child = keys.value(path[depth].toLower()).toObject();
    // A key already there keeps its first spelling when a later path writes it in another case.
    if (!child.contains(kName))
        child.insert(kName, path[depth]);
    keys.insert(path[depth].toLower(), UpdateNode(child, path, depth + 1, change));
    node.insert(kKeys, keys);
    return node;
}

// Reads through the pointer, so a handle must not be passed in after RegCloseKey has deleted it.
bool IsValid(HKEY key)
{
    return key != nullptr && !key->hive.isEmpty();
}

}  // namespace

const HKEY HKEY_CLASSES_ROOT = &g_classes_root;
const HKEY HKEY_CURRENT_USER = &g_current_user;
const HKEY HKEY_LOCAL_MACHINE = &g_local_machine;

// An empty folder brings back the default. Open handles hold no folder, so they go on in the new
// one.
void SetRegistryFolder(const QString& folder)
{
    std::lock_guard<std::mutex> lock(StoreMutex());
    ChosenFolder() = folder;
}

// Takes no lock: HiveFile calls this while the store mutex is held, and one thread cannot take
// that mutex twice.
QString RegistryFolder()
{
    if (!ChosenFolder().isEmpty())
        return ChosenFolder();
    return DirectoryManagerImpl().GetUserDataDirPath() + QStringLiteral("/registry");
}

LSTATUS RegOpenKeyExW(HKEY key, const wchar_t* sub_key, DWORD, REGSAM access, HKEY* result)
{
    if (!IsValid(key) || !result)
        return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(StoreMutex());
    const QStringList path = key->path + SplitPath(sub_key);
    QJsonObject node;
    if (!FindNode(LoadHive(key->hive), path, node))
        return ERROR_FILE_NOT_FOUND;
    *result = new RegistryKey{key->hive, path, false, access};
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExW(HKEY key, const wchar_t* sub_key, HKEY* result)
{
    if (!IsValid(key) || !result)
        return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(StoreMutex());
    const QStringList path = key->path + SplitPath(sub_key);
    // The change is empty because UpdateNode itself makes what is missing; an existing key keeps
    // its values and sub keys.
    const QJsonObject root = UpdateNode(LoadHive(key->hive), path, 0, [](QJsonObject&) {});
    if (!SaveHive(key->hive, root))
        return ERROR_CANTWRITE;
    *result = new RegistryKey{key->hive, path, false, KEY_ALL_ACCESS};
    return ERROR_SUCCESS;
}

LSTATUS RegSetValueExW(HKEY key, const wchar_t* value_name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    if (!IsValid(key))
        return ERROR_INVALID_HANDLE;
    if (type != REG_SZ || (size > 0 && !data) || (key->access & KEY_WRITE) != KEY_WRITE)
        return ERROR_INVALID_PARAMETER;
    QString text = QString::fromWCharArray(reinterpret_cast<const wchar_t*>(data), size / sizeof(wchar_t));
    // size may include a terminator; cutting at the first zero character keeps it out of the
    // stored text.
    const int end = text.indexOf(QChar(0));
    if (end >= 0)
        text.truncate(end);
    // Null and "" both mean the key's default value.
    const QString name = value_name ? QString::fromWCharArray(value_name) : QString();
    std::lock_guard<std::mutex> lock(StoreMutex());
    QJsonObject existing;
    const QJsonObject hive = LoadHive(key->hive);
    // UpdateNode would make a missing key, so without this check a write through an old handle
    // would bring a deleted key back.
    if (!FindNode(hive, key->path, existing))
        return ERROR_FILE_NOT_FOUND;
    const QJsonObject root = UpdateNode(hive, key->path, 0, [&](QJsonObject& node) {
        QJsonObject values = node.value(kValues).toObject();
        values.insert(name.toLower(),
                      QJsonObject{{kName, name}, {kType, static_cast<int>(type)}, {kData, text}});
        node.insert(kValues, values);
    });
    return SaveHive(key->hive, root) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LSTATUS RegEnumValueW(HKEY key, DWORD index, wchar_t* name, DWORD* name_size, DWORD*, DWORD* type, BYTE* data,
                      DWORD* data_size)
{
    if (!IsValid(key))
        return ERROR_INVALID_HANDLE;
    if (!name || !name_size)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(StoreMutex());
    QJsonObject node;
    if (!FindNode(LoadHive(key->hive), key->path, node))
        return ERROR_FILE_NOT_FOUND;
    // QJsonObject sorts by key, so index follows the lower-case names, not the order of writing,
    // and the default value comes first. A value added between two calls can shift those after it.
    const QJsonObject values = node.value(kValues).toObject();
    if (index >= static_cast<DWORD>(values.size()))
        return ERROR_NO_MORE_ITEMS;
    const QJsonObject value = (values.begin() + static_cast<int>(index)).value().toObject();
    const std::wstring value_name = value.value(kName).toString().toStdWString();
    const std::wstring text = value.value(kData).toString().toStdWString();
    // *name_size comes in as the room including the terminator and goes out as the length without
    // it: "Path" needs 5 and returns 4.
    if (value_name.size() + 1 > *name_size)
        return ERROR_MORE_DATA;
    std::wmemcpy(name, value_name.c_str(), value_name.size() + 1);
    *name_size = static_cast<DWORD>(value_name.size());
    if (type)
        *type = static_cast<DWORD>(value.value(kType).toInt(REG_SZ));
    const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    // With data null, *data_size just receives the bytes needed. When the buffer is too small,
    // *name_size has already been overwritten, so a retry must set it again.
    if (data_size) {
        if (data && bytes > *data_size)
            return ERROR_MORE_DATA;
        if (data)
            std::memcpy(data, text.c_str(), bytes);
        *data_size = bytes;
    }
    return ERROR_SUCCESS;
}

LSTATUS RegDeleteKeyW(HKEY key, const wchar_t* sub_key)
{
    if (!IsValid(key))
        return ERROR_INVALID_HANDLE;
    const QStringList path = key->path + SplitPath(sub_key);
    // An empty path is the hive's root, which has no parent to be removed from.
    if (path.isEmpty())
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(StoreMutex());
    const QJsonObject hive = LoadHive(key->hive);
    QJsonObject target;
    if (!FindNode(hive, path, target))
        return ERROR_FILE_NOT_FOUND;
    // Sub keys must be deleted first; the key's values go with it.
    if (!target.value(kKeys).toObject().isEmpty())
        return ERROR_INVALID_PARAMETER;
    const QStringList parent = path.mid(0, path.size() - 1);
    const QJsonObject root = UpdateNode(hive, parent, 0, [&](QJsonObject& node) {
        QJsonObject keys = node.value(kKeys).toObject();
        keys.remove(path.last().toLower());
        node.insert(kKeys, keys);
    });
    return SaveHive(key->hive, root) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LSTATUS RegCloseKey(HKEY key)
{
    if (!IsValid(key))
        return ERROR_INVALID_HANDLE;
    // The predefined keys are statics, not made with new, so closing one leaves it usable.
    if (!key->predefined)
        delete key;
    return ERROR_SUCCESS;
}

}  // namespace velqo
