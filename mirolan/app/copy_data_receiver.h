#pragma once

#include <QMetaObject>

namespace velqo {

class MainWindow;
class SingleInstanceChannel;

// Hands the data words that other programs send over the single-instance
// socket ("--copy-data=<word>") to the main window for as long as both
// live. Other texts on the socket (a second start's argument) are left to
// the channel's other receivers.
QMetaObject::Connection ReceiveCopyDataWords(SingleInstanceChannel& channel, MainWindow* window);

}  // namespace velqo
