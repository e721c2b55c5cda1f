/*
 * Makes a flat push button whose three state pictures are set through a style sheet.
 */
#include "webviewer/title_button.h"

#include <QPixmap>
#include <QPushButton>

namespace velqo {

QAbstractButton* MakeTitleButton(const QString& normal, const QString& hover,
                                 const QString& pressed)
{
    auto* button = new QPushButton();
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    const QPixmap picture(normal);
    // A border-image is stretched over the button, so the normal picture fixes the size and the
    // other two are scaled to it. If it cannot be loaded, no size is fixed.
    if (!picture.isNull())
        button->setFixedSize(picture.size());
    button->setStyleSheet(QStringLiteral("QPushButton{border:none;border-image:url(%1);}"
                                         "QPushButton:hover{border-image:url(%2);}"
                                         "QPushButton:pressed{border-image:url(%3);}")
                              .arg(normal, hover, pressed));
    return button;
}

}  // namespace velqo
