#pragma once

#include "platform/wmi/hresult.h"

namespace velqo {
namespace wmi {

enum class ApartmentModel { kSingleThreaded, kMultithreaded };

// Per-thread use of the query layer, counted like a COM apartment: the
// first call on a thread gives kOk, later calls of the same model kFalse
// (each still needs its UninitializeApartment), another model kChangedMode
// (not counted).
HResult InitializeApartment(ApartmentModel model);
// Ends one use; a call without a matching initialisation does nothing.
void UninitializeApartment();
// How many initialisations of the calling thread are not yet ended.
int ApartmentUseCount();

}  // namespace wmi
}  // namespace velqo
