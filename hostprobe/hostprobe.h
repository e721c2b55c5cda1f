#pragma once

namespace velqo {

// Empty marker class the library exports under its own name.
class Hostprobe {
public:
    Hostprobe();
};

}  // namespace velqo
