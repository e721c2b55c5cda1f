#pragma once

// Empty marker class the library exports under its own name; like the other
// libraries' markers it lives in the global namespace.
class Hostprobe {
public:
    Hostprobe();
};
