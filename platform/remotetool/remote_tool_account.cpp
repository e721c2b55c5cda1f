/*
 * Reads the remote-control program's account file into a struct and turns its client id text into
 * a number. The file is split into lines, each line at its first equals sign, and TakeField stores
 * the keys it knows. The client id stays text while reading; ParseRemoteToolClientId is a separate
 * step for callers that need the number.
 */
#include "platform/remotetool/remote_tool_account.h"

#include <QFile>
#include <QStringList>

namespace velqo {

namespace {

void TakeField(const QString& key, const QString& value, RemoteToolAccount* account)
{
    // Counted in UTF-16 units. The PID branch parses the uncapped value; a PID that is no number,
    // zero or negative is stored as 0. If a key repeats, its last line wins.
    const QString capped = value.left(kRemoteToolTextCap);
    if (key == QLatin1String("PID")) {
        bool ok = false;
        const qint64 pid = value.trimmed().toLongLong(&ok);
        account->pid = ok && pid > 0 ? pid : 0;
    } else if (key == QLatin1String("ClientID")) {
        account->client_id = capped;
    } else if (key == QLatin1String("Password")) {
        account->password = capped;
    }
}

}  // namespace

bool ReadRemoteToolAccount(const QString& path, RemoteToolAccount* account)
{
    *account = RemoteToolAccount();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // One byte past the cap is enough to tell an oversized file without loading it all: 65536
    // bytes pass, 65537 fail.
    const QByteArray bytes = file.read(kRemoteToolAccountFileCap + 1);
    if (bytes.size() > kRemoteToolAccountFileCap)
        return false;
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const int equals = line.indexOf(QLatin1Char('='));
        // Requires a non-empty key. Only the first sign splits, so "Password=a=b" yields "a=b".
        if (equals > 0)
            TakeField(line.left(equals).trimmed(), line.mid(equals + 1), account);
    }
    return true;
}

bool ParseRemoteToolClientId(const QString& text, quint32* value)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        digits.append(c);
    }
    if (digits.isEmpty())
        return false;
    quint64 number = 0;
    for (const QChar c : digits) {
        number = number * 10 + static_cast<quint64>(c.unicode() - '0');
        // Checked after every digit, so number never exceeds 42949672959 and cannot wrap in 64
        // bits. "4 294 967 295" passes, 4294967296 fails and leaves *value untouched.
        if (number > 0xFFFFFFFFull)
            return false;
    }
    *value = static_cast<quint32>(number);
    return true;
}

}  // namespace velqo
