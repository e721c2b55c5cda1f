#pragma once

#include <QString>

namespace velqo {

// "mirolan://": a start whose first argument begins with it came from a link.
QString GetUrlSchemePrefix();

// True when the process has an argument besides the program and the first
// one begins with the prefix, byte for byte (no case folding).
bool IsUrlSchemeLaunch(int argc, char** argv);

}  // namespace velqo
