/*
 * Creates the shared folder manager on the first call and returns the same object afterwards.
 */
#include "libuiparts/directory_locator.h"

#include "libbedrock/directory_manager.h"

namespace velqo {

AbstractDirectoryManager* UiDirectoryManager()
{
    static AbstractDirectoryManager* const manager = new DirectoryManagerImpl;
    return manager;
}

}  // namespace velqo
