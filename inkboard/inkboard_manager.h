#pragma once

namespace velqo {

class Inkboard;

// Holds the process's one pen pad.
class InkboardManager {
public:
    InkboardManager& operator=(const InkboardManager& other);

    // The pad, created on the first call (on the thread that is to own it).
    static Inkboard* GetInstance();
    // Deletes the pad; the next GetInstance creates a new one.
    static void ReleaseInstance();

    static Inkboard* instance;
};

}  // namespace velqo
