#pragma once

namespace velqo {

// Empty marker class the library exports under its own name.
class LibInkboard {
public:
    LibInkboard();
};

}  // namespace velqo
