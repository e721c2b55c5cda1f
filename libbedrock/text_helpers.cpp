/*
 * Strips white space from text or marks its line breaks for HTML, working on a copy.
 */
#include "libbedrock/text_helpers.h"

#include <QRegularExpression>

namespace velqo {

std::wstring RemoveSpace(const QString& text)
{
    // The Unicode option makes \s match characters such as the ideographic space U+3000 too.
    static const QRegularExpression kSpace(QStringLiteral("\\s"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    QString copy = text;
    return copy.remove(kSpace).toStdWString();
}

QString TextMessageToHtmlMessage(const QString& text)
{
    QString copy = text;
    return copy.replace(QLatin1Char('\n'), QStringLiteral("</br>"));
}

}  // namespace velqo
