/*
 * Handles Return in two places: the object filters its own events, so Control+Return is taken out
 * before keyPressEvent runs, and keyPressEvent emits its signals before the base class edits the
 * text.
 */
#include "mirolan/board/text_edit_ex.h"

#include <QKeyEvent>

namespace velqo {

TextEditEx::TextEditEx(QWidget* parent) : QTextEdit(parent)
{
    setStyleSheet(QStringLiteral("QTextEdit{border: none;background-color:transparent;}"));
    installEventFilter(this);
}

void TextEditEx::SetSendOnReturn(bool send)
{
    send_on_return_ = send;
}

bool TextEditEx::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return || !(key->modifiers() & Qt::ControlModifier))
        return false;
    // A plain line break, past the Return handling above.
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString());
    // The qualified call goes straight to the base class, so this break emits no signals and
    // ignores send_on_return_.
    QTextEdit::keyPressEvent(&plain);
    return true;
}

void TextEditEx::keyPressEvent(QKeyEvent* event)
{
    // Taken before the key is applied: typing c after ab reports ab.
    prev_text_ = toPlainText();
    emit PrevInputText(prev_text_);
    switch (event->key()) {
        case Qt::Key_Return:
            emit sigKeyReturn();
            if (send_on_return_)
                return;
            break;
        case Qt::Key_Backspace:
            emit sigBackSpace();
            break;
        case Qt::Key_Space:
            emit sigKeySpace();
            break;
        default:
            break;
    }
    QTextEdit::keyPressEvent(event);
}

}  // namespace velqo
