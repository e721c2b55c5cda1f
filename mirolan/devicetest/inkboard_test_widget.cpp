#include "mirolan/devicetest/inkboard_test_widget.h"

namespace velqo {

InkboardTestWidget::InkboardTestWidget(QWidget* parent) : Widget(parent) {}

bool InkboardTestWidget::InitializeWindow()
{
    setStyleSheet(QStringLiteral("background-color:white;"));
    return true;
}

}  // namespace velqo
