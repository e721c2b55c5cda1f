#pragma once

#include <QString>

namespace velqo {

// The remote-control program lies at "<program folder>/tool/tool". Once
// started it writes an account file beside itself ("tool/account"): UTF-8
// lines "key=value", with "PID" (its process id), "ClientID" (this
// computer's id as it shows it: decimal, digit groups may be separated by
// blanks) and "Password" (the password it shows). Unknown keys are ignored.
QString RemoteToolPath(const QString& program_folder);
QString RemoteToolAccountPath(const QString& program_folder);

}  // namespace velqo
