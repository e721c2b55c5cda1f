#pragma once

#include <QString>

class QTextEdit;

namespace velqo {

// The first `limit` UTF-16 units of text, one fewer when the cut would leave
// the high half of a surrogate pair at the end (a character is never split).
// A limit of 0 or less keeps the text whole.
QString CutToUnits(const QString& text, int limit);

// Cuts the edit's plain text to the limit when it is longer, puts it back
// as plain text (markup typed by the user stays text) with the cursor at its
// end, and says whether it cut. Putting it back raises textChanged again.
bool CutEditToUnits(QTextEdit* edit, int limit);

}  // namespace velqo
