#pragma once

namespace velqo {

class AbstractDirectoryManager;

// The library's one folder locator: created on first use, never freed, so
// widgets may ask for folders even while the program shuts down.
// GUI thread only.
AbstractDirectoryManager* UiDirectoryManager();

}  // namespace velqo
