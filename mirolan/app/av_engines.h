#pragma once

namespace velqo {

// Creates the audio/video and signalling engines once for the process, with
// the classroom's callback adapters, and points their logs at "/logs/" of
// the per-application data folder. Always true.
bool InitAvEngines();

}  // namespace velqo
