/*
 * Gives panels the application and skins folders, a presenter link they do not own, and their
 * Escape handling. The application folder is looked up once, at construction.
 */
#include "libuiparts/widget.h"

#include "libbedrock/directory_manager.h"
#include "libuiparts/directory_locator.h"

#include <QKeyEvent>

namespace velqo {

Widget::Widget(QWidget* parent)
    : QWidget(parent), application_dir_(UiDirectoryManager()->GetApplicationDirPath())
{
    setAttribute(Qt::WA_MouseTracking);
}

bool Widget::InitializeWindow()
{
    return true;
}

QString Widget::GetApplicationDirPath()
{
    return application_dir_;
}

QString Widget::GetSkinsDirPath()
{
    return GetApplicationDirPath() + QStringLiteral("/skins");
}

Presenter* Widget::GetPresenter()
{
    return presenter_;
}

void Widget::SetPresenter(Presenter* presenter)
{
    presenter_ = presenter;
}

void Widget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Qt passes an ignored key event on to the parent widget; accepting it would end it here.
        event->ignore();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace velqo
