// Linked into a program (never into a shared library), this definition of
// pthread_create comes before the C library's for every caller in the
// process: Qt, the C++ runtime, GStreamer and our own code. Each new thread
// then gets an alternate signal stack before its own code runs, so a stack
// overflow on any thread still reaches the crash filter and leaves a dump.
#include "platform/exceptfilter/unhandled_exception_filter.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <new>

namespace {

using ThreadRoutine = void* (*)(void*);
using CreateFunction = int (*)(pthread_t*, const pthread_attr_t*, ThreadRoutine, void*);

struct ThreadStart {
    ThreadRoutine routine;
    void* argument;
};

CreateFunction LibraryCreate()
{
    static const auto create = reinterpret_cast<CreateFunction>(::dlsym(RTLD_NEXT, "pthread_create"));
    return create;
}

void* RunWithAlternateStack(void* raw)
{
    const ThreadStart start = *static_cast<ThreadStart*>(raw);
    delete static_cast<ThreadStart*>(raw);
    velqo::InstallThreadAlternateStack();
    return start.routine(start.argument);
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, ThreadRoutine routine,
                              void* argument)
{
    const CreateFunction create = LibraryCreate();
    if (!create)
        return EAGAIN;
    auto* start = new (std::nothrow) ThreadStart{routine, argument};
    // Out of memory: the thread still starts, only without its own stack.
    if (!start)
        return create(thread, attributes, routine, argument);
    const int result = create(thread, attributes, RunWithAlternateStack, start);
    if (result != 0)
        delete start;
    return result;
}
