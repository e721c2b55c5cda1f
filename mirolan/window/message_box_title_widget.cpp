/*
 * Builds a title strip of fixed height from a framed picture, a label and a close button, all
 * styled through style sheets. The constructor lays everything out with default pictures, and the
 * setters later change the text, the picture or the close button's visibility. A click on close is
 * passed on as a signal, so the dialog that holds the strip must connect it and close itself.
 */
#include "mirolan/window/message_box_title_widget.h"

#include "libuiparts/directory_locator.h"
#include "libuiparts/font_manager.h"

#include "libbedrock/directory_manager.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace velqo {

namespace {

// The object name in the selector confines the picture to the strip. QLabel is a QFrame as well,
// so a bare QFrame rule would also match the title.
QString StripStyle(const QString& picture)
{
    return QStringLiteral("QFrame#MessageBoxMainFrame{background-image:url(%1);}").arg(picture);
}

}  // namespace

MessageBoxTitleWidget::MessageBoxTitleWidget(QWidget* parent) : QWidget(parent)
{
    // The folder ends in a slash; the names follow without one.
    const QString folder = UiDirectoryManager()->GetSkinsDirPath() + QStringLiteral("/default/Common/v2/");
    strip_ = new QFrame(this);
    title_ = new QLabel(strip_);
    title_->setFont(FontManager::GetFont(FontManager::kFont14));
    title_->setStyleSheet(QStringLiteral("QLabel{background:none;color:#ffffff;}"));
    close_ = new QPushButton(strip_);
    close_->setStyleSheet(
        QStringLiteral("QPushButton{border:none;image:url(%1);}QPushButton:pressed{image:url(%2);}"
                       "QPushButton:hover{image:url(%3);}")
            .arg(folder + QStringLiteral("close_normal.png"), folder + QStringLiteral("close_pressd.png"),
                 folder + QStringLiteral("close_hover.png")));
    auto* row = new QHBoxLayout(strip_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addSpacing(10);
    row->addWidget(title_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    // The stretch takes up the spare width, keeping the title at the left and the close button at
    // the right, each 10 px from the edge.
    row->addStretch(1);
    row->addWidget(close_);
    row->addSpacing(10);
    strip_->setFixedHeight(30);
    // Must stay equal to the name in StripStyle, or the picture's rule matches nothing.
    strip_->setObjectName(QStringLiteral("MessageBoxMainFrame"));
    strip_->setStyleSheet(StripStyle(folder + QStringLiteral("title.png")));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(strip_);
    connect(close_, &QPushButton::clicked, this, &MessageBoxTitleWidget::SigClose);
}

MessageBoxTitleWidget::~MessageBoxTitleWidget() = default;

void MessageBoxTitleWidget::SetTitle(const QString& title)
{
    if (title_)
        title_->setText(title);
}

void MessageBoxTitleWidget::SetBackgroundImage(const QString& path)
{
    // Replaces the strip's whole style sheet, so the earlier picture goes with it.
    strip_->setStyleSheet(StripStyle(path));
}

void MessageBoxTitleWidget::SetCloseButtonVisible(bool visible)
{
    close_->setVisible(visible);
}

}  // namespace velqo
