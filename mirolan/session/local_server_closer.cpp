#include "mirolan/session/local_server_closer.h"

#include <utility>

namespace velqo {

namespace {

std::function<void()>& Closer()
{
    static std::function<void()> closer;
    return closer;
}

}  // namespace

void SetLocalServerCloser(std::function<void()> closer)
{
    Closer() = std::move(closer);
}

void CloseLocalServerOfApplication()
{
    if (Closer())
        Closer()();
}

}  // namespace velqo
