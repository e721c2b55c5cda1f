/*
 * Keeps a use count and a model for each thread in thread-local storage, so threads do not affect
 * one another and no lock is needed.
 */
#include "platform/wmi/apartment.h"

namespace velqo {
namespace wmi {

namespace {

struct ThreadApartment {
    int uses = 0;
    ApartmentModel model = ApartmentModel::kSingleThreaded;
};

thread_local ThreadApartment t_apartment;

}  // namespace

HResult InitializeApartment(ApartmentModel model)
{
    if (t_apartment.uses > 0) {
        if (t_apartment.model != model)
            return kChangedMode;
        ++t_apartment.uses;
        return kFalse;
    }
    // Only reached at count zero, so a thread may change model once its uses have ended.
    t_apartment.model = model;
    t_apartment.uses = 1;
    return kOk;
}

void UninitializeApartment()
{
    if (t_apartment.uses > 0)
        --t_apartment.uses;
}

int ApartmentUseCount()
{
    return t_apartment.uses;
}

}  // namespace wmi
}  // namespace velqo
