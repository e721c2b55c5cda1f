// Part of the lesson driver: keeps the threads that the client's own code
// starts, and at the process's exit (after main has returned and the exit
// handlers ran) reports on standard error those still running:
//     "driver: threads of ours alive at exit: <n> [<starter> ...]"
// A thread is the client's own when the first frame of its creation outside
// the C and C++ runtimes and Qt's core library lies in a module of the
// program folder: QThread::start or std::thread called there, not a thread
// that Qt, the web engine or a media library start for themselves.
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

using CreateFunction = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

struct Watch {
    std::mutex mutex;
    std::map<long, std::string> alive;  // by serial number: who started it
    long next = 0;
};

// Never destroyed: threads may end while the process exits.
Watch& TheWatch()
{
    static Watch* watch = new Watch;
    return *watch;
}

std::string ProgramFile()
{
    char path[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

std::string ProgramFolder()
{
    const std::string file = ProgramFile();
    return file.substr(0, file.rfind('/') + 1);
}

// The libraries this preload needs may come from the build's program
// folder rather than the client's copy of it: both are the client's.
const std::string kBuiltPrograms = MIROLAN_PROGRAM_DIR "/";

bool Within(const char* module, const std::string& folder)
{
    return folder.size() > 1 && std::strncmp(module, folder.c_str(), folder.size()) == 0;
}

bool Runtime(const char* module)
{
    const char* base = std::strrchr(module, '/');
    base = base ? base + 1 : module;
    for (const char* runtime : {"libc.so", "libpthread.so", "ld-linux", "libstdc++.so", "libQt5Core.so"}) {
        if (std::strncmp(base, runtime, std::strlen(runtime)) == 0)
            return true;
    }
    return false;
}

// The function of the client that starts the thread; empty when it is not
// the client's own.
std::string Starter()
{
    void* frames[48];
    const int count = ::backtrace(frames, 48);
    Dl_info self{};
    ::dladdr(reinterpret_cast<void*>(&Starter), &self);
    static const std::string folder = ProgramFolder();
    for (int i = 0; i < count; ++i) {
        Dl_info info{};
        if (!::dladdr(frames[i], &info) || !info.dli_fname || info.dli_fbase == self.dli_fbase)
            continue;
        // The crash filter's own pthread_create, linked into the client,
        // hands every thread on: it is no starter.
        if (Runtime(info.dli_fname) || (info.dli_sname && std::strcmp(info.dli_sname, "pthread_create") == 0))
            continue;
        if (!Within(info.dli_fname, folder) && !Within(info.dli_fname, kBuiltPrograms))
            return std::string();
        // Module and offset: addr2line names the function.
        const char* module = std::strrchr(info.dli_fname, '/');
        char offset[32];
        std::snprintf(
            offset, sizeof(offset), "+0x%lx",
            static_cast<unsigned long>(static_cast<char*>(frames[i]) - static_cast<char*>(info.dli_fbase)));
        return std::string(module ? module + 1 : info.dli_fname) + offset;
    }
    return std::string();
}

struct Start {
    void* (*routine)(void*);
    void* argument;
    long serial;
};

long Register(std::string starter)
{
    std::lock_guard<std::mutex> lock(TheWatch().mutex);
    const long serial = TheWatch().next++;
    TheWatch().alive.emplace(serial, std::move(starter));
    return serial;
}

void Unregister(long serial)
{
    std::lock_guard<std::mutex> lock(TheWatch().mutex);
    TheWatch().alive.erase(serial);
}

// Removes the thread from the watch when it ends, however it ends.
struct Leaving {
    long serial = -1;
    ~Leaving()
    {
        if (serial >= 0)
            Unregister(serial);
    }
};

void* Begin(void* raw)
{
    Start* start = static_cast<Start*>(raw);
    thread_local Leaving leaving;
    leaving.serial = start->serial;
    void* (*routine)(void*) = start->routine;
    void* argument = start->argument;
    delete start;
    return routine(argument);
}

__attribute__((destructor)) void ReportAtExit()
{
    // Programs the client starts inherit the preload; only the client reports.
    const std::string program = ProgramFile();
    if (program.size() < 8 || program.compare(program.size() - 8, 8, "/mirolan") != 0)
        return;
    std::lock_guard<std::mutex> lock(TheWatch().mutex);
    std::string names;
    for (const auto& [serial, starter] : TheWatch().alive)
        names += " " + starter;
    std::fprintf(stderr, "driver: threads of ours alive at exit: %zu%s\n", TheWatch().alive.size(),
                 names.c_str());
    std::fflush(stderr);
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument)
{
    static const auto real = reinterpret_cast<CreateFunction>(::dlsym(RTLD_NEXT, "pthread_create"));
    std::string starter = Starter();
    if (starter.empty())
        return real(thread, attributes, routine, argument);
    // Counted from its creation: one that has not run yet still runs.
    auto* start = new Start{routine, argument, Register(std::move(starter))};
    const int result = real(thread, attributes, &Begin, start);
    if (result != 0) {
        Unregister(start->serial);
        delete start;
    }
    return result;
}
