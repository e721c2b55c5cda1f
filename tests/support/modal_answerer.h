#pragma once

#include "libbedrock/modal_hook.h"

namespace velqo::test {

// Answers every modal run for as long as it lives, and counts the runs.
class ScopedModalAnswerer {
public:
    explicit ScopedModalAnswerer(ModalHook::Answerer answerer)
    {
        ModalHook::SetAnswerer([this, answerer](QObject* dialog) {
            ++count_;
            return answerer(dialog);
        });
    }
    ~ScopedModalAnswerer() { ModalHook::SetAnswerer(nullptr); }
    ScopedModalAnswerer(const ScopedModalAnswerer&) = delete;
    ScopedModalAnswerer& operator=(const ScopedModalAnswerer&) = delete;

    int count() const { return count_; }

private:
    int count_ = 0;
};

}  // namespace velqo::test
