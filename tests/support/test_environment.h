#pragma once

#include <QString>

namespace velqo::test {

// Gives the test process private per-user folders: APPDATA, HOME, the XDG
// folders and the working folder all lie in one temporary folder removed at
// exit. Must run before the application object is created.
class TestEnvironment {
public:
    static void Prepare();
    static void Cleanup();
    // The temporary root; every per-user folder lies below it.
    static QString Root();
    // A fresh empty folder below the root, for one test's files.
    static QString MakeFolder(const QString& name);
};

// Prepare() for a program of its own (a benchmark), Cleanup() at scope end.
class ScopedTestEnvironment {
public:
    ScopedTestEnvironment() { TestEnvironment::Prepare(); }
    ~ScopedTestEnvironment() { TestEnvironment::Cleanup(); }
    ScopedTestEnvironment(const ScopedTestEnvironment&) = delete;
    ScopedTestEnvironment& operator=(const ScopedTestEnvironment&) = delete;
};

}  // namespace velqo::test
