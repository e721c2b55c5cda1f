#pragma once

#include <QString>

namespace velqo {

// The client program beside this one, by its path in the program folder:
// a program folder holds one role, so only the client of this folder and
// role is touched, and only the current user's.

// Clears the run flag in "/mirolan.cfg", then ends the running client of
// this program folder.
void EndRunningClient();
// Starts the client detached, without arguments, in the current folder.
void StartClient();
// The client's path: the program folder and the client's file name.
QString ClientProgramPath();

}  // namespace velqo
