#pragma once

// Markers exported under the library's own name.
class Cslideport {
public:
    Cslideport();
    Cslideport& operator=(const Cslideport&) = default;
};

int fnslideport();

extern int nslideport;
