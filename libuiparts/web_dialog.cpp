/*
 * Stacks widgets vertically without gaps or margins.
 */
#include "libuiparts/web_dialog.h"

#include <QVBoxLayout>

namespace velqo {

WebDialog::WebDialog(QWidget* parent) : QDialog(parent), layout_(new QVBoxLayout(this))
{
    layout_->setSpacing(0);
    layout_->setMargin(0);
}

WebDialog::~WebDialog() = default;

void WebDialog::setWebSize(int width, int height)
{
    setFixedSize(width, height);
}

void WebDialog::webDialogAddWidget(QWidget* widget, int stretch)
{
    // The layout makes the dialog the widget's parent, so the dialog deletes it.
    layout_->addWidget(widget, stretch);
}

}  // namespace velqo
