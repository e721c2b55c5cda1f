/*
 * Holds the process-wide row source and root folder in one registry guarded by one mutex.
 * SetRowSource returns the source it replaced; the scoped classes keep the earlier setting and put
 * it back when destroyed, so nested scopes must end in the reverse order of their start.
 * FixedRowSource takes no lock of its own, so it should be filled before other threads query it.
 */
#include "platform/wmi/row_source.h"

#include "platform/wmi/linux_row_source.h"

#include <mutex>

namespace velqo {
namespace wmi {

namespace {

// Takes the place of a null source, so the registry's pointer is never null and ExecQuery can call
// through it unchecked.
class NoClassesSource : public RowSource {
public:
    HResult Query(const std::wstring&, const std::vector<std::wstring>&, std::vector<Row>*) override
    {
        return kInvalidClass;
    }
};

struct Registry {
    std::mutex mutex;
    std::shared_ptr<RowSource> source = std::make_shared<LinuxRowSource>();  // this machine
    std::string root = "/";
};

Registry& TheRegistry()
{
    // Never deleted, so destructors of other static objects can still use it while the process
    // exits.
    static Registry* registry = new Registry;  // lives until the process ends
    return *registry;
}

}  // namespace

RowSource::~RowSource() = default;

std::shared_ptr<RowSource> CurrentRowSource()
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // The returned copy shares ownership, so a query in progress keeps its source alive even if
    // another thread installs a new one.
    return registry.source;
}

std::shared_ptr<RowSource> SetRowSource(std::shared_ptr<RowSource> source)
{
    Registry& registry = TheRegistry();
    if (!source)
        source = std::make_shared<NoClassesSource>();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // After the swap the parameter holds the previous source, which goes back to the caller
    // instead of being destroyed under the lock.
    std::swap(registry.source, source);
    return source;
}

std::string Root()
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.root;
}

void SetRoot(const std::string& root)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // The stored root is never empty, which RootedPath needs before it calls back().
    registry.root = root.empty() ? std::string("/") : root;
}

std::string RootedPath(const std::string& relative)
{
    std::string root = Root();
    std::string tail = relative;
    // Leading slashes are dropped so both spellings stay below the root: with root "/tmp/tree",
    // "proc/stat" and "/proc/stat" both give "/tmp/tree/proc/stat".
    while (!tail.empty() && tail.front() == '/')
        tail.erase(0, 1);
    if (root.back() != '/')
        root += '/';
    return root + tail;
}

ScopedRowSource::ScopedRowSource(std::shared_ptr<RowSource> source)
    : previous_(SetRowSource(std::move(source)))
{
}

ScopedRowSource::~ScopedRowSource()
{
    SetRowSource(previous_);
}

ScopedRoot::ScopedRoot(const std::string& root) : previous_(Root())
{
    SetRoot(root);
}

ScopedRoot::~ScopedRoot()
{
    SetRoot(previous_);
}

// Finds the class or adds it. The reference holds only until another class is added, since
// push_back may move the entries.
FixedRowSource::ClassEntry& FixedRowSource::Entry(const std::wstring& class_name)
{
    for (ClassEntry& entry : classes_) {
        if (NamesEqual(entry.name, class_name))
            return entry;
    }
    classes_.push_back(ClassEntry{class_name, {}, kOk});
    return classes_.back();
}

void FixedRowSource::AddClass(const std::wstring& class_name)
{
    // The entry alone is enough: Query then succeeds with no rows, where an undeclared class gives
    // kInvalidClass.
    Entry(class_name);
}

void FixedRowSource::AddRow(const std::wstring& class_name, Row row)
{
    Entry(class_name).rows.push_back(std::move(row));
}

void FixedRowSource::FailClass(const std::wstring& class_name, HResult code)
{
    // Rows already added stay stored; setting kOk later makes them available again.
    Entry(class_name).failure = code;
}

HResult FixedRowSource::Query(const std::wstring& class_name, const std::vector<std::wstring>&,
                              std::vector<Row>* rows)
{
    for (const ClassEntry& entry : classes_) {
        if (!NamesEqual(entry.name, class_name))
            continue;
        if (Failed(entry.failure))
            return entry.failure;
        *rows = entry.rows;
        return kOk;
    }
    return kInvalidClass;
}

}  // namespace wmi
}  // namespace velqo
