#pragma once

#include "platform/wmi/hresult.h"
#include "platform/wmi/row.h"

#include <memory>
#include <string>
#include <vector>

namespace velqo {
namespace wmi {

// Answers the objects of a class. `properties` is the query's select list
// (empty for all); a source may return more properties than asked for.
// Returns kOk with the rows, or a failure such as kInvalidClass.
class RowSource {
public:
    virtual ~RowSource();
    virtual HResult Query(const std::wstring& class_name, const std::vector<std::wstring>& properties,
                          std::vector<Row>* rows) = 0;
};

// The process-wide source the queries read; this machine's providers
// (LinuxRowSource) until another is installed.
std::shared_ptr<RowSource> CurrentRowSource();
// Installs a source (null: one that knows no class); returns the previous one.
std::shared_ptr<RowSource> SetRowSource(std::shared_ptr<RowSource> source);

// The folder the providers read their files under ("/" by default), so
// tests can point them at a fixture tree.
std::string Root();
void SetRoot(const std::string& root);
// A path below the root: RootedPath("proc/meminfo").
std::string RootedPath(const std::string& relative);

// Installs a source (and optionally a root) for its lifetime.
class ScopedRowSource {
public:
    explicit ScopedRowSource(std::shared_ptr<RowSource> source);
    ~ScopedRowSource();
    ScopedRowSource(const ScopedRowSource&) = delete;
    ScopedRowSource& operator=(const ScopedRowSource&) = delete;

private:
    std::shared_ptr<RowSource> previous_;
};

class ScopedRoot {
public:
    explicit ScopedRoot(const std::string& root);
    ~ScopedRoot();
    ScopedRoot(const ScopedRoot&) = delete;
    ScopedRoot& operator=(const ScopedRoot&) = delete;

private:
    std::string previous_;
};

// A source whose classes and rows are given directly.
class FixedRowSource : public RowSource {
public:
    // Declares a class that has no objects.
    void AddClass(const std::wstring& class_name);
    void AddRow(const std::wstring& class_name, Row row);
    // Makes every query of the class fail with the code.
    void FailClass(const std::wstring& class_name, HResult code);

    HResult Query(const std::wstring& class_name, const std::vector<std::wstring>& properties,
                  std::vector<Row>* rows) override;

private:
    struct ClassEntry {
        std::wstring name;
        std::vector<Row> rows;
        HResult failure = kOk;
    };
    ClassEntry& Entry(const std::wstring& class_name);

    std::vector<ClassEntry> classes_;
};

}  // namespace wmi
}  // namespace velqo
