#include "libuiparts/thumbnail_item.h"

#include <QPainter>

namespace velqo {

namespace {
const QColor kSelectedFill(94, 133, 200);
const QColor kHoverFill(168, 188, 222);
const QColor kFrame(192, 192, 192);
}  // namespace

// The page image is set by whoever adds the thumbnail; this path is only
// the button's starting picture and normally does not exist.
ThumbnailItem::ThumbnailItem(QWidget* parent) : ToolButton(QStringLiteral("d:/pageimage.png"), parent) {}

ThumbnailItem::~ThumbnailItem() = default;

int ThumbnailItem::GetNumber()
{
    return number_;
}

void ThumbnailItem::SetNumber(int number)
{
    number_ = number;
}

QString ThumbnailItem::GetId()
{
    return id_;
}

void ThumbnailItem::SetId(const QString& id)
{
    id_ = id;
}

Section* ThumbnailItem::GetSection()
{
    return section_;
}

void ThumbnailItem::SetSection(Section* section)
{
    section_ = section;
}

int ThumbnailItem::BadgeWidth(int number)
{
    if (number >= 100)
        return 32;
    return number >= 10 ? 25 : 18;
}

void ThumbnailItem::paintEvent(QPaintEvent* event)
{
    const int w = width();
    const int h = height();
    {
        QPainter painter(this);
        painter.setBrush(Qt::white);
        painter.drawRect(rect());
        painter.setPen(QPen(kFrame, 4));
        painter.drawLine(0, 0, w - 1, 0);
        painter.drawLine(0, 0, 0, h - 1);
        painter.drawLine(w - 1, 0, w - 1, h - 1);
        painter.drawLine(0, h - 1, w - 1, h - 1);
        if (getMouseHover())
            painter.fillRect(rect(), kHoverFill);
        else if (getMousePress())
            painter.fillRect(rect(), kSelectedFill);
    }
    // The icon and text over the fill, without the plain button's veil.
    QToolButton::paintEvent(event);

    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kSelectedFill);
    painter.drawRect(2, 2, BadgeWidth(number_), 18);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    painter.setFont(font);
    painter.drawText(QRect(7, 3, 50, 20), Qt::AlignLeft | Qt::AlignTop, QString::number(number_));
}

}  // namespace velqo
