/*
 * Draws tool buttons with a translucent veil and reports their clicks on the press. The mouse
 * handlers and setMousePress only set two flags, which paintEvent reads to decide on the veil. The
 * pressed flag is set from outside and does not follow the mouse, so it can mark a lasting
 * selection.
 */
#include "libuiparts/tool_button.h"

#include "libuiparts/button_pictures.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace velqo {

void DressToolButton(QToolButton* button)
{
    QPalette palette = button->palette();
    // Without a colour group this sets all groups, so a disabled button gets the same text colour.
    palette.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    button->setPalette(palette);
    QFont font = button->font();
    font.setWeight(75);
    button->setFont(font);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

void SetToolButtonTextColor(QToolButton* button, const QColor& color)
{
    // The widget's own palette, changed without a palette-change event.
    const_cast<QPalette&>(button->palette()).setColor(QPalette::ButtonText, color);
}

ToolButton::ToolButton(QString icon, QWidget* parent) : QToolButton(parent)
{
    DressToolButton(this);
    const QPixmap picture = ButtonPicture(icon);
    setIcon(QIcon(picture));
    setIconSize(picture.size());
    // A 32 x 32 picture gives a 57 x 57 button; the extra 25 pixels leave space for the text under
    // the icon.
    setFixedSize(picture.width() + 25, picture.height() + 25);
    setAutoRaise(true);
    setObjectName(QStringLiteral("transparentToolButton"));
}

ToolButton::~ToolButton() = default;

void ToolButton::setMousePress(bool pressed)
{
    mouse_press_ = pressed;
    update();
}

bool ToolButton::getMousePress()
{
    return mouse_press_;
}

bool ToolButton::getMouseHover()
{
    return mouse_hover_;
}

void ToolButton::setTextColor(const QColor& color)
{
    SetToolButtonTextColor(this, color);
}

void ToolButton::setTextFont(const QFont& font)
{
    setFont(font);
}

// Only the click: no sunken look, menu, auto-repeat or checking.
void ToolButton::mousePressEvent(QMouseEvent* event)
{
    // The base class never sees the press, so the button is not down and the release brings no
    // second click.
    if (event->button() == Qt::LeftButton)
        emit clicked(false);
}

void ToolButton::enterEvent(QEvent*)
{
    mouse_hover_ = true;
}

void ToolButton::leaveEvent(QEvent*)
{
    mouse_hover_ = false;
}

void ToolButton::paintEvent(QPaintEvent* event)
{
    // The veil comes first so that the icon and text lie over it. Its painter ends inside
    // painterInfo, before the base class opens its own on the same widget.
    if (mouse_hover_ || mouse_press_)
        painterInfo(0, 100, 150);
    QToolButton::paintEvent(event);
}

void ToolButton::painterInfo(int top, int middle, int bottom)
{
    QPainter painter(this);
    painter.setPen(QPen(QBrush(Qt::NoBrush), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const QRect area = rect();
    // Both ends share the same x, which makes the gradient vertical. With alphas 0, 100 and 150, a
    // quarter of the way down the alpha is about 50, and at three quarters about 125.
    QLinearGradient veil(area.topLeft(), area.bottomLeft());
    veil.setColorAt(0, QColor(230, 230, 230, top));
    veil.setColorAt(0.5, QColor(230, 230, 230, middle));
    veil.setColorAt(1, QColor(230, 230, 230, bottom));
    painter.fillRect(area, veil);
}

BadgeNumberButton::BadgeNumberButton(QWidget* parent) : ToolButton(QString(), parent) {}

BadgeNumberButton::~BadgeNumberButton() = default;

int BadgeNumberButton::GetNumber()
{
    return number_;
}

void BadgeNumberButton::SetNumber(int number)
{
    // No repaint is requested, since the number is not part of the picture.
    number_ = number;
}

void BadgeNumberButton::paintEvent(QPaintEvent* event)
{
    ToolButton::paintEvent(event);
}

}  // namespace velqo
