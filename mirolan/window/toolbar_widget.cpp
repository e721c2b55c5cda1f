/*
 * Paints a strip of fixed height in one flat colour.
 */
#include "mirolan/window/toolbar_widget.h"

#include <QPainter>

namespace velqo {

ToolbarWidget::ToolbarWidget(QWidget* parent) : Widget(parent)
{
    setFixedHeight(36);
}

void ToolbarWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Otherwise drawRect would also outline the strip.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(243, 242, 240));
    painter.drawRect(rect());
}

}  // namespace velqo
