#pragma once

#include <QString>

#include <string>

namespace velqo {

// The same text as QString::fromStdWString, without its codec's byte-wise
// pass where every character lies in the basic plane (the usual case for
// text sent to a page).
QString WideToQString(const std::wstring& text);

}  // namespace velqo
