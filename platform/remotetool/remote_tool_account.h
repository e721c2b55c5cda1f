#pragma once

#include <QString>
#include <QtGlobal>

namespace velqo {

// What the remote-control program's account file holds (see
// remote_tool_files.h). The texts are kept as written, blanks included.
struct RemoteToolAccount {
    qint64 pid = 0;
    QString client_id;
    QString password;
};

// Longest text taken from one field: what a 260-unit window-text buffer
// holds, so a runaway file never fills the form or the request.
inline constexpr int kRemoteToolTextCap = 259;
// A larger account file is not the program's and is not read.
inline constexpr qint64 kRemoteToolAccountFileCap = 64 * 1024;

// Reads the account file; false when it is missing, unreadable or larger
// than the cap. Absent keys leave their field empty (pid 0).
bool ReadRemoteToolAccount(const QString& path, RemoteToolAccount* account);

// The client id as the program keeps it: an unsigned 32-bit number written
// in decimal (white space between digit groups allowed). False for anything
// else, a sign or a value past 4294967295 included.
bool ParseRemoteToolClientId(const QString& text, quint32* value);

}  // namespace velqo
