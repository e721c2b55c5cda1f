/*
 * Counts enters per thread; a thread is entered while its count is above zero, and a surplus leave
 * stays at zero.
 */
#include "platform/officeauto/office_apartment.h"

namespace velqo {

namespace {

thread_local int entered = 0;

}  // namespace

bool OfficeApartmentEnter()
{
    ++entered;
    return true;
}

void OfficeApartmentLeave()
{
    if (entered > 0)
        --entered;
}

bool OfficeApartmentEntered()
{
    return entered > 0;
}

ScopedOfficeApartment::ScopedOfficeApartment()
{
    OfficeApartmentEnter();
}

ScopedOfficeApartment::~ScopedOfficeApartment()
{
    OfficeApartmentLeave();
}

}  // namespace velqo
