#pragma once

namespace velqo {

// Empty marker class the library exports under its own name.
class LibUiparts {
public:
    LibUiparts();
    ~LibUiparts();
    LibUiparts& operator=(const LibUiparts&);
};

}  // namespace velqo
