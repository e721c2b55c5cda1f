#pragma once

// Empty marker class the library exports under its own name.
class LibPagehost {
public:
    LibPagehost();
    ~LibPagehost();
    LibPagehost& operator=(const LibPagehost&);
};
