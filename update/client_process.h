#pragma once

#include <QString>

namespace velqo {

// The client as the updater finds, ends and starts it: the program named by
// "exec" in the update description, in the program folder.

// folder + "/" + exec of the description file folder + "/" + description;
// empty when the description names no bare file name (a path from a server
// never reaches outside the program folder).
QString ClientProgramFrom(const QString& folder, const QString& description);

// Ends the calling user's runs of program: up to passes rounds of a check, a
// kill and a pause of interval_ms. Returns early when the calling thread is
// asked to stop; whether the client still runs afterwards is not reported.
void EndClient(const QString& program, int passes, int interval_ms);

// Starts program detached, without arguments, in the current folder, with
// its standard streams on the null device.
bool StartClient(const QString& program);

}  // namespace velqo
