#pragma once

#include <QString>

namespace velqo {

class AvcEngineManager;
class AvCallEngineCallback;
class ChatEngineCallback;

// Creates the audio/video and signalling engines once for the process, with
// the classroom's callback adapters, and points their logs at "/logs/" of
// the per-application data folder. They are made as the media library loads
// (a lesson or a device test first needs it), at once where it is loaded
// already. Always true.
bool InitAvEngines();

// The same with a given manager, callbacks and log folder.
bool InitAvEngines(AvcEngineManager* manager, ChatEngineCallback* chat_callback,
                   AvCallEngineCallback* call_callback, const QString& log_folder);

// "/logs/" of the per-application data folder.
QString EngineLogFolder();

}  // namespace velqo
