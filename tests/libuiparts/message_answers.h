#pragma once

#include "libuiparts/message_widget.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace velqo::test {

// Ways a user ends a message box, played on the box an answerer receives.
// Each shows the box first (as exec() would) and returns what exec() would
// return after that action.

inline MessageWidget* AsBox(QObject* dialog)
{
    auto* box = qobject_cast<MessageWidget*>(dialog);
    EXPECT_NE(box, nullptr) << "the modal run is not a message box";
    return box;
}

inline QPushButton* BoxButton(MessageWidget* box, QMessageBox::StandardButton which)
{
    return box->GetButtonBox()->button(QDialogButtonBox::StandardButton(int(which)));
}

inline int Click(MessageWidget* box, QMessageBox::StandardButton which)
{
    box->show();
    QPushButton* button = BoxButton(box, which);
    EXPECT_NE(button, nullptr) << "no button " << which;
    if (button)
        button->click();
    return box->result();
}

inline int CloseFromTitleBar(MessageWidget* box)
{
    box->show();
    box->GetCloseWidget()->click();
    return box->result();
}

}  // namespace velqo::test
