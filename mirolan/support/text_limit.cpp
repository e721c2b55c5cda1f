/*
 * Cuts text to a number of UTF-16 units, for plain strings and for text edits.
 */
#include "mirolan/support/text_limit.h"

#include <QTextCursor>
#include <QTextEdit>

namespace velqo {

QString CutToUnits(const QString& text, int limit)
{
    if (limit <= 0 || text.size() <= limit)
        return text;
    int length = limit;
    // With limit 3, "ab" plus an emoji (4 units) would end on the emoji's high half, so only "ab"
    // stays.
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

bool CutEditToUnits(QTextEdit* edit, int limit)
{
    const QString text = edit->toPlainText();
    if (limit <= 0 || text.size() <= limit)
        return false;
    const QString kept = CutToUnits(text, limit);
    edit->setPlainText(kept);
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(kept.size());
    edit->setTextCursor(cursor);
    return true;
}

}  // namespace velqo
