/*
 * Supplies the font and the ready-made title row that dialogs put at their top. The row comes back
 * unattached: the caller adds it to its own layout and connects the close button, since neither
 * happens here.
 */
#include "mirolan/window/dialog_parts.h"

#include "libbedrock/directory_manager.h"
#include "libuiparts/directory_locator.h"
#include "libuiparts/image_push_button.h"

#include <QHBoxLayout>
#include <QLabel>

namespace velqo {

QFont YaheiFont(int point_size)
{
    return QFont(QStringLiteral("Microsoft Yahei"), point_size);
}

DialogTitleRow MakeDialogTitleRow(const QString& caption, QWidget* parent, int title_stretch,
                                  int close_stretch)
{
    DialogTitleRow parts;
    parts.title = new QLabel(caption, parent);
    parts.title->setFont(YaheiFont(11));
    parts.title->setStyleSheet(QStringLiteral("QLabel {color: rgb(255, 255, 255);}"));
    parts.title->setContentsMargins(15, 0, 0, 0);
    const QString folder = UiDirectoryManager()->GetSkinsDirPath() + QStringLiteral("/default/feedback");
    parts.close = new ImagePushButton(folder + QStringLiteral("/close_normal.png"),
                                      folder + QStringLiteral("/close_hover.png"),
                                      folder + QStringLiteral("/close_pressed.png"), parent);
    parts.close->setToolTip(QStringLiteral("关闭"));
    // Created without a parent, so it belongs to the caller until another layout or a widget takes
    // it.
    parts.row = new QHBoxLayout();
    parts.row->addStretch(0);
    // With stretches 3 and 1 the caption gets about three quarters of the width and the button the
    // rest.
    parts.row->addWidget(parts.title, title_stretch);
    parts.row->addWidget(parts.close, close_stretch);
    parts.row->setAlignment(Qt::AlignTop);
    parts.row->setContentsMargins(0, 4, 13, 0);
    return parts;
}

}  // namespace velqo
