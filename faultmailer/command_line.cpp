#include "faultmailer/command_line.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace velqo {

FaultmailerCommandLine ParseFaultmailerCommandLine(const QStringList& arguments)
{
    FaultmailerCommandLine line;
    if (arguments.size() < 2 || arguments.at(1) != QLatin1String("-json"))
        return line;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(arguments.value(2).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        line.quit = true;
        return line;
    }
    // An array, or a token that is no text, reads as no token.
    line.token = document.object().value(QStringLiteral("token")).toString();
    return line;
}

}  // namespace velqo
