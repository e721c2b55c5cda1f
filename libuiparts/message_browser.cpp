/*
 * Keeps a text box as high as its document by measuring again when the text changes, the box is
 * shown or it is resized.
 */
#include "libuiparts/message_browser.h"

#include <QEvent>

namespace velqo {

MessageBrowser::MessageBrowser(QWidget* parent, bool autoHeight)
    : QTextBrowser(parent), auto_height_(autoHeight)
{
    setOpenLinks(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(document(), &QTextDocument::contentsChanged, this, &MessageBrowser::ResetHeight);
}

MessageBrowser::~MessageBrowser() = default;

void MessageBrowser::SetAutoHeight(bool autoHeight)
{
    // Turning this off leaves the last fixed height in force; turning it on takes effect at the
    // next ResetHeight.
    auto_height_ = autoHeight;
}

void MessageBrowser::ResetHeight()
{
    // The frame counts twice, top and bottom: a 1-pixel frame and a document 34.5 high give 36.5,
    // cut to 36.
    if (auto_height_)
        setFixedHeight(int(2 * frameWidth() + document()->size().height()));
}

void MessageBrowser::SetMyStyle(bool own)
{
    setStyleSheet(own ? QStringLiteral("color:#333333;font-size:13px;background-color:#A0E75A;"
                                       "border:none;border-radius:3px;")
                      : QStringLiteral("color:#333333;font-size:13px;background-color:#E5E5E5;"
                                       "border:none;border-radius:3px;"));
}

bool MessageBrowser::event(QEvent* event)
{
    if (event->type() == QEvent::Show)
        ResetHeight();
    return QTextBrowser::event(event);
}

void MessageBrowser::resizeEvent(QResizeEvent* event)
{
    // A new width can wrap the text into a different number of lines.
    ResetHeight();
    QTextEdit::resizeEvent(event);
}

}  // namespace velqo
