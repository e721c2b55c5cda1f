#pragma once

#include <QString>

namespace velqo {

// The reversible scrambler of configured values (endpoint and update
// addresses). Each unit is XORed with one of five key units in turn; the two
// functions are the same transformation, so either undoes the other. The
// text ends at its first zero unit, and a unit equal to its key unit ends the
// output there.
void UrlEncryption(const QString& in, QString& out);
void UrlDecryption(const QString& in, QString& out);

}  // namespace velqo
