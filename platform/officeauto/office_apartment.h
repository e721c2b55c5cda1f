#pragma once

namespace velqo {

// Per-thread set-up that every Office call needs, counted like the
// automation apartment it stands for: each Enter needs one Leave.
bool OfficeApartmentEnter();
void OfficeApartmentLeave();
bool OfficeApartmentEntered();

// Enters for its lifetime, so an early return or an exception still leaves.
class ScopedOfficeApartment {
public:
    ScopedOfficeApartment();
    ~ScopedOfficeApartment();
    ScopedOfficeApartment(const ScopedOfficeApartment&) = delete;
    ScopedOfficeApartment& operator=(const ScopedOfficeApartment&) = delete;
};

}  // namespace velqo
