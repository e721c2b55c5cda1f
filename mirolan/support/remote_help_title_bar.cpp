/*
 * Builds a fixed-height bar with the title at one end and the close button at the other, kept
 * apart by a stretch. The widgets are children of the frame and the frame is a child of the given
 * parent, so Qt deletes them and the returned struct owns nothing. The caller places the frame in
 * its own layout and connects the button.
 */
#include "mirolan/support/remote_help_title_bar.h"

#include "libuiparts/font_manager.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace velqo {

namespace {

// Height of the title picture; the close pictures are drawn to fit it.
constexpr int kTitleHeight = 30;
constexpr int kCloseWidth = 30;

}  // namespace

RemoteHelpTitleBar BuildRemoteHelpTitleBar(QWidget* parent, const QString& object_name, const QString& skins)
{
    RemoteHelpTitleBar bar;
    bar.frame = new QFrame(parent);
    bar.frame->setObjectName(object_name);
    bar.frame->setFixedHeight(kTitleHeight);
    // QLabel derives from QFrame, so without the object name in the selector the title text would
    // take on this background too. The two-string arg fills both places in one pass, so a percent
    // sign in a path is not expanded again.
    bar.frame->setStyleSheet(
        QStringLiteral("QFrame#%1{background: #000000;border: none;border-top-left-radius: "
                       "5px;border-top-right-radius: 5px;background-image:url(%2)}")
            .arg(object_name, skins + QStringLiteral("/default/remotehelp/title.png")));

    auto* title = new QLabel(QStringLiteral("远程协助"), bar.frame);
    title->setFont(FontManager::GetFont(FontManager::kFont16));
    title->setStyleSheet(QStringLiteral("QLabel{color: #FFFFFF;}"));
    // The bar has no margins; the indent keeps the text off the rounded corner.
    title->setIndent(10);

    bar.close = new QPushButton(bar.frame);
    bar.close->setFixedSize(kCloseWidth, kTitleHeight);
    bar.close->setCursor(Qt::PointingHandCursor);
    bar.close->setStyleSheet(
        QStringLiteral(
            "QPushButton{border:none;image:url(%1);}QPushButton:pressed{image:url(%2);}QPushButton:"
            "hover{image:url(%3);}")
            .arg(skins + QStringLiteral("/default/feedback/close_normal.png"),
                 skins + QStringLiteral("/default/feedback/close_pressed.png"),
                 skins + QStringLiteral("/default/feedback/close_hover.png")));

    auto* row = new QHBoxLayout(bar.frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(title, 0, Qt::AlignLeft);
    row->addStretch();
    row->addWidget(bar.close, 0, Qt::AlignRight);
    return bar;
}

}  // namespace velqo
