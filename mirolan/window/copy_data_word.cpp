/*
 * Writes a 64-bit word as prefixed decimal text and reads it back, with one prefix constant
 * serving both directions.
 */
#include "mirolan/window/copy_data_word.h"

namespace velqo {

namespace {

const QLatin1String kPrefix("--copy-data=");

}  // namespace

QString CopyDataText(quint64 word)
{
    return kPrefix + QString::number(word);
}

bool ParseCopyDataText(const QString& text, quint64& word)
{
    if (!text.startsWith(kPrefix))
        return false;
    const QStringRef digits = text.midRef(kPrefix.size());
    if (digits.isEmpty())
        return false;
    // The number parser alone would also take a sign or blanks, such as "+5".
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    // Digits can still overflow: 18446744073709551616 fails here and leaves word unchanged.
    const quint64 value = digits.toULongLong(&ok, 10);
    if (!ok)
        return false;
    word = value;
    return true;
}

}  // namespace velqo
