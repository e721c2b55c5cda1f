/*
 * Swaps the picture and colour of a tool button as the mouse enters, presses, releases and leaves,
 * each handler going through Show. The mouse and hover handlers replace the base class ones
 * without calling them, so clicked comes from the press handler here and not from QToolButton.
 */
#include "libuiparts/tool_button_text.h"

#include "libuiparts/button_pictures.h"

#include <QMouseEvent>

namespace velqo {

namespace {

const QString kRestStyle = QStringLiteral("QToolButton{border: none; color: #9999A6;}");
const QString kHighlightStyle = QStringLiteral("QToolButton{border: none; color: #F42440;}");

}  // namespace

ToolButtonText::ToolButtonText(QString normal, QString hover, QString pressed, QWidget* parent)
    : QToolButton(parent), normal_(std::move(normal)), hover_(std::move(hover)), pressed_(std::move(pressed))
{
    // Reads the member because the parameter was moved from in the initializer list.
    setIcon(QIcon(ButtonPicture(normal_)));
    setStyleSheet(kRestStyle);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

ToolButtonText::~ToolButtonText() = default;

void ToolButtonText::Show(const QString& icon, bool highlighted)
{
    setIcon(QIcon(ButtonPicture(icon)));
    setStyleSheet(highlighted ? kHighlightStyle : kRestStyle);
    update();
}

void ToolButtonText::enterEvent(QEvent*)
{
    Show(hover_, true);
}

void ToolButtonText::leaveEvent(QEvent*)
{
    Show(normal_, false);
}

void ToolButtonText::mousePressEvent(QMouseEvent* event)
{
    // Other buttons neither change the look nor click.
    if (event->button() != Qt::LeftButton)
        return;
    Show(pressed_, false);
    emit clicked(false);
}

void ToolButtonText::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Show(hover_, true);
}

}  // namespace velqo
