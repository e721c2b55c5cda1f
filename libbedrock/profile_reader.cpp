/*
 * Looks up one value by reading the whole file, decoding it and walking its lines until section
 * and key match. Nothing is kept between calls, so each value asked for reads the file again.
 */
#include "libbedrock/profile_reader.h"

#include "libbedrock/regular_file.h"

#include <QTextCodec>

namespace velqo {

namespace {

// Profile files are small; anything larger is not read.
constexpr qint64 kMaxProfileBytes = 4 << 20;

QString Decode(const QByteArray& bytes)
{
    // With a null default the codec is null when the bytes carry no byte-order mark.
    if (QTextCodec* bom = QTextCodec::codecForUtfText(bytes, nullptr))
        return bom->toUnicode(bytes);
    QTextCodec::ConverterState state;
    const QString text =
        QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars == 0)
        return text;
    return QTextCodec::codecForName("GBK")->toUnicode(bytes);
}

QString Unquote(const QString& value)
{
    // The size check keeps a lone quote from pairing with itself.
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

}  // namespace

QString ReadProfileString(const QString& path, const QString& section, const QString& key, int max_chars)
{
    QByteArray bytes;
    if (!ReadRegularFile(path, kMaxProfileBytes, bytes))
        return QString();
    QString text = Decode(bytes);
    // A mark left in the text would hide a "[" at the start of the first line.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    bool in_section = false;
    for (const QString& raw : text.split(QRegExp(QStringLiteral("\r\n|\r|\n")))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            const int end = line.indexOf(QLatin1Char(']'));
            // Without a closing bracket the length -1 takes the rest of the line as the name.
            const QString name = line.mid(1, end < 0 ? -1 : end - 1).trimmed();
            in_section = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        // Only the first "=" splits, so "k=a=b" gives "a=b".
        const int equals = line.indexOf(QLatin1Char('='));
        if (!in_section || equals < 0 || line.startsWith(QLatin1Char(';')))
            continue;
        // The cut comes last, so removed quotes do not count towards max_chars.
        if (line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return Unquote(line.mid(equals + 1).trimmed()).left(max_chars);
    }
    return QString();
}

}  // namespace velqo
