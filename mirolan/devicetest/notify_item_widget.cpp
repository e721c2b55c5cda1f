/*
 * Builds one notice row from two nested columns: the icon in a fixed-width column, the text with
 * its optional description in the other. The setters only restyle or refill the three labels made
 * in the constructor, so they can be called in any order and repeated.
 */
#include "mirolan/devicetest/notify_item_widget.h"

#include "libuiparts/font_manager.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velqo {

namespace {

// QColor::name() gives "#rrggbb", so pure red becomes "QLabel{color:#ff0000;}"; an alpha value in
// the colour is dropped.
QString ColorStyle(const QColor& color)
{
    return QStringLiteral("QLabel{color:%1;}").arg(color.name());
}

}  // namespace

NotifyItemWidget::NotifyItemWidget(QWidget* parent)
    : QWidget(parent),
      icon_label_(new QLabel(this)),
      text_label_(new QLabel(this)),
      description_label_(new QLabel(this))
{
    const QFont font = FontManager::GetFont(FontManager::kFont14);

    // The icon sits 4 px below the row's top, level with the first text line.
    icon_label_->setFixedSize(kIconSide, kIconSide);
    auto* icon_column = new QVBoxLayout;
    icon_column->setContentsMargins(0, 4, 0, 0);
    icon_column->setSpacing(0);
    icon_column->addWidget(icon_label_);
    // The stretch takes the spare height, so the icon stays beside the first text line when a
    // wrapped description makes the row taller.
    icon_column->addStretch();

    text_label_->setFont(font);

    description_label_->setFont(font);
    description_label_->setWordWrap(true);
    description_label_->setFixedWidth(kDescriptionWidth);
    description_label_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    description_label_->setAlignment(Qt::AlignTop);
    description_label_->adjustSize();
    // A hidden widget takes no room in a layout, so a row without a description is only as high as
    // its text.
    description_label_->hide();

    auto* text_column = new QVBoxLayout;
    text_column->setContentsMargins(0, 0, 0, 0);
    text_column->setSpacing(0);
    text_column->addWidget(text_label_, 0, Qt::AlignTop);
    text_column->addWidget(description_label_, 0, Qt::AlignTop);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addLayout(icon_column);
    row->addLayout(text_column);
    setLayout(row);
}

void NotifyItemWidget::SetIcon(const QString& image_path)
{
    icon_label_->setStyleSheet(
        QStringLiteral("QLabel{background-image:url(%1);background-repeat:no-repeat;}").arg(image_path));
}

void NotifyItemWidget::SetText(const QString& text)
{
    text_label_->setText(text);
}

void NotifyItemWidget::SetTextColor(const QColor& color)
{
    text_label_->setStyleSheet(ColorStyle(color));
}

void NotifyItemWidget::SetDescription(const QString& description)
{
    if (description.isEmpty()) {
        description_label_->hide();
    } else {
        description_label_->setText(description);
        description_label_->show();
    }
    // The width is fixed and the text wraps, so a new text can need another height.
    description_label_->adjustSize();
}

void NotifyItemWidget::SetDescriptionColor(const QColor& color)
{
    description_label_->setStyleSheet(ColorStyle(color));
}

}  // namespace velqo
