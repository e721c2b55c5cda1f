#pragma once

#include <QByteArray>
#include <QString>

namespace velqo {

// Reads a whole regular file of at most max_bytes into bytes. Anything else
// is refused without waiting or reading: devices, FIFOs, sockets and folders
// (through a link too), and files larger than the limit, also one that grows
// past it while being read. False when refused or unreadable.
bool ReadRegularFile(const QString& path, qint64 max_bytes, QByteArray& bytes);

}  // namespace velqo
