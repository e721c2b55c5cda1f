#include "libbedrock/modal_hook.h"

#include <mutex>

namespace velqo {

namespace {

std::mutex& AnswererMutex()
{
    static std::mutex mutex;
    return mutex;
}

ModalHook::Answerer& CurrentAnswerer()
{
    static ModalHook::Answerer answerer;
    return answerer;
}

}  // namespace

int ModalHook::Run(QObject* dialog, const std::function<int()>& exec)
{
    Answerer answerer;
    {
        std::lock_guard<std::mutex> lock(AnswererMutex());
        answerer = CurrentAnswerer();
    }
    return answerer ? answerer(dialog) : exec();
}

void ModalHook::SetAnswerer(Answerer answerer)
{
    std::lock_guard<std::mutex> lock(AnswererMutex());
    CurrentAnswerer() = std::move(answerer);
}

bool ModalHook::HasAnswerer()
{
    std::lock_guard<std::mutex> lock(AnswererMutex());
    return static_cast<bool>(CurrentAnswerer());
}

}  // namespace velqo
