#include "slideport/slideport.h"

int nslideport = 0;

Cslideport::Cslideport() = default;

int fnslideport()
{
    return 42;
}
