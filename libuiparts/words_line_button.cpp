/*
 * Styles a push button as a text link and fits its width to the text. The constructor only stores
 * its text; setWindowText puts a text on the button and sets the width.
 */
#include "libuiparts/words_line_button.h"

#include "libuiparts/button_pictures.h"

namespace velqo {

WordsLineButton::WordsLineButton(QString text, QWidget* parent)
    : QPushButton(parent), window_text_(std::move(text))
{
    // The style sheet selects by this name, so the two have to change together.
    setObjectName(QStringLiteral("title"));
    setStyleSheet(
        QStringLiteral("QPushButton#title {font:20px;color:black;border: 0px;}QPushButton#title:hover "
                       "{font:20px;text-decoration:underline;color:black;}QPushButton#title:pressed {border: "
                       "none;}QPushButton#title:flat {border: none;}"));
    setCursor(Qt::PointingHandCursor);
}

WordsLineButton::~WordsLineButton() = default;

void WordsLineButton::setWindowText(const QString& text)
{
    window_text_ = text;
    // The style sheet's font only reaches font() once the button is polished.
    ensurePolished();
    // Measured with the polished font; before that the width would fit another font than the one
    // drawn.
    setFixedWidth(TextWidthWithMargin(font(), text));
    setText(text);
    update();
}

QString WordsLineButton::windowText()
{
    return window_text_;
}

void WordsLineButton::enterEvent(QEvent* event)
{
    QPushButton::enterEvent(event);
    update();
}

void WordsLineButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    update();
}

void WordsLineButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
}

}  // namespace velqo
