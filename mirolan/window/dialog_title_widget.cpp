/*
 * Restyles the title bar it inherits instead of building one: the constructor swaps the close
 * button's pictures and keeps the base's label, whose font can be changed later.
 */
#include "mirolan/window/dialog_title_widget.h"

#include <QLabel>

namespace velqo {

DialogTitleWidget::DialogTitleWidget(QWidget* parent) : TitleWidget(parent)
{
    SetButtonImages(GetCloseButton(), QStringLiteral("/close_normal.png"), QStringLiteral("/close_hover.png"),
                    QStringLiteral("/close_pressed.png"));
    title_label_ = GetTitleLabel();
    title_label_->setContentsMargins(20, 5, 0, 0);
}

DialogTitleWidget::~DialogTitleWidget() = default;

void DialogTitleWidget::SetTitleFont(const QFont& font)
{
    title_label_->setFont(font);
}

}  // namespace velqo
