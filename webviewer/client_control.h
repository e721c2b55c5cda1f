#pragma once

#include <QString>

namespace velqo {

// The client program beside this one, by its file name in the program
// folder. Only the current user's processes are ever ended.

// Clears the run flag in "/mirolan.cfg", then ends the running client.
void EndRunningClient();
// Starts the client detached, without arguments, in the current folder.
void StartClient();
// The client's path: the program folder and the client's file name.
QString ClientProgramPath();

}  // namespace velqo
