#pragma once

#include <QLibrary>
#include <QString>

#include <initializer_list>
#include <mutex>
#include <vector>

namespace velqo {

// One of our libraries loaded when it is first needed rather than with the
// program, so a program that never needs it never pays its loading (and
// that of everything it links). It lies next to this library, in the build
// tree as where the programs are installed. Loaded at most once and never
// unloaded: its threads and objects live to the end.
class OnDemandLibrary {
public:
    // file_name: the library's file; purpose: what cannot be done without
    // it, the start of the one error line logged when it cannot be used;
    // symbols: the extern "C" entries it must have; started, when given,
    // runs once right after a successful load (before any entry is used).
    OnDemandLibrary(const char* file_name, const char* purpose, std::initializer_list<const char*> symbols,
                    void (*started)(QLibrary& library) = nullptr);
    ~OnDemandLibrary();
    OnDemandLibrary(const OnDemandLibrary&) = delete;
    OnDemandLibrary& operator=(const OnDemandLibrary&) = delete;

    // Loads the library on the first call; false (said once in the log)
    // where it is missing, does not load or lacks one of its entries.
    bool Load();
    // One of its entries, or null where the library cannot be used.
    void* Entry(const char* symbol);
    QString Path() const;

private:
    bool Open();

    const char* file_name_;
    const char* purpose_;
    std::vector<const char*> symbols_;
    void (*started_)(QLibrary& library);
    std::once_flag once_;
    bool loaded_ = false;
    // Its destruction leaves the library loaded.
    QLibrary library_;
};

}  // namespace velqo
