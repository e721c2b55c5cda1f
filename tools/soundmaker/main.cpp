// Writes the installation's prompt sounds under the folder given as the only
// argument (the program folder).
#include "tools/soundmaker/prompt_sounds.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: soundmaker <program folder>\n";
        return 2;
    }
    return velqo::WritePromptSounds(argv[1]) ? 0 : 1;
}
