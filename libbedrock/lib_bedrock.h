#pragma once

namespace velqo {

// Empty marker class the library exports under its own name.
class LibBedrock {
public:
    LibBedrock();
};

}  // namespace velqo
