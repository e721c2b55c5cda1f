/*
 * Sizes a title label to its text and adds a click signal to QLabel.
 */
#include "libuiparts/title_label.h"

#include "libuiparts/button_pictures.h"

#include <QMouseEvent>

namespace velqo {

TitleLabel::TitleLabel(QWidget* parent, int type) : QLabel(parent)
{
    // The transparent border reserves the pixel that the hover line later fills, so the text does
    // not shift under the cursor.
    setStyleSheet(type == 0 ? QStringLiteral("QLabel {font:20px;border: 1px solid "
                                             "transparent;height:50px;}QLabel:hover {border-bottom: "
                                             "1px solid black;}")
                            : QStringLiteral("QLabel {font:21px;border: 1px solid "
                                             "transparent;height:50px;}"));
}

TitleLabel::~TitleLabel() = default;

void TitleLabel::setShowOnText(const QString& text)
{
    // The style sheet's font only reaches font() once the label is polished.
    ensurePolished();
    // The width is fixed for this text; a plain setText afterwards would keep it.
    setFixedWidth(TextWidthWithMargin(font(), text));
    setText(text);
    setAlignment(Qt::AlignCenter);
}

void TitleLabel::mousePressEvent(QMouseEvent* event)
{
    QLabel::mousePressEvent(event);
}

void TitleLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the left button emits the signal, while QLabel still receives every release.
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

}  // namespace velqo
