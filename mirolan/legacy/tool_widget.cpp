/*
 * Sets up a frame with a label and two push buttons as children, and gives the slots and the enter
 * event empty bodies.
 */
#include "mirolan/legacy/tool_widget.h"

#include "libuiparts/label.h"

#include <QPushButton>

namespace velqo {

ToolWidget::ToolWidget(QWidget* parent) : QFrame(parent)
{
    label_ = new Label(this);
    first_button_ = new QPushButton(this);
    second_button_ = new QPushButton(this);
    setMouseTracking(true);
}

ToolWidget::~ToolWidget()
{
    // Deleting a child takes it off its parent's list, so the base destructor does not delete it
    // again.
    delete label_;
}

void ToolWidget::turnPage(QString) {}

void ToolWidget::slotSetRecentButtonChecked() {}

void ToolWidget::ShowHeadMenu() {}

void ToolWidget::UserStatusChanged(int) {}

void ToolWidget::ShowUserInfo() {}

void ToolWidget::ShowSysSetting() {}

void ToolWidget::ShowUserLevel() {}

void ToolWidget::ShowInfo(int) {}

void ToolWidget::enterEvent(QEvent*) {}

}  // namespace velqo
