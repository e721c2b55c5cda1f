#pragma once

#include <QString>

#include <string>

namespace velqo {

// text without any white-space character ("\s": spaces, tabs, line breaks...).
std::wstring RemoveSpace(const QString& text);

// text with every line feed turned into "</br>".
QString TextMessageToHtmlMessage(const QString& text);

}  // namespace velqo
