/*
 * Creates the process's one pad on demand, as a DongleNebula, and hands out the same pointer until
 * it is released.
 */
#include "inkboard/inkboard_manager.h"

#include "inkboard/dongle_nebula.h"
#include "inkboard/pen_info.h"

namespace velqo {

Inkboard* InkboardManager::instance = nullptr;

InkboardManager& InkboardManager::operator=(const InkboardManager& other) = default;

Inkboard* InkboardManager::GetInstance()
{
    // Comes before the pad exists, so pen_info is registered before its first sample.
    RegisterPenInfoMetaType();
    if (!instance)
        instance = new DongleNebula();
    return instance;
}

void InkboardManager::ReleaseInstance()
{
    // Cleared before the delete, so instance never points at a pad under destruction.
    Inkboard* released = instance;
    instance = nullptr;
    delete released;
}

}  // namespace velqo
