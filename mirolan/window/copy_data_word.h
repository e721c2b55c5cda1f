#pragma once

#include <QString>
#include <QtGlobal>

namespace velqo {

// Another program of the user's may tell the running client a data word
// (1001: the client is already the newest version). It hands the text
// "--copy-data=<word>" (the word in decimal) to the client's single-instance
// socket, as a second start of the client hands over its argument.
QString CopyDataText(quint64 word);
// True, with the word, only for that exact form: the prefix followed by
// decimal digits alone that fit in 64 bits.
bool ParseCopyDataText(const QString& text, quint64& word);

}  // namespace velqo
