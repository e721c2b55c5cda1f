#pragma once

#include <QString>
#include <QStringList>

namespace velqo {

// What the sender's command line asks for.
struct FaultmailerCommandLine {
    // "-json" with text that is not JSON: end at once, showing nothing.
    bool quit = false;
    // The member "token" of the JSON object; empty when there is none.
    QString token;
};

// arguments as QCoreApplication gives them (the program first). Only
// "-json" (exactly) as the first argument is read, with the JSON text after
// it; anything else opens the window without a token.
FaultmailerCommandLine ParseFaultmailerCommandLine(const QStringList& arguments);

}  // namespace velqo
