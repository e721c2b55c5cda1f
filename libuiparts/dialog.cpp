/*
 * Gives derived windows their application and skins paths and a presenter pointer, and keeps the
 * closing and confirming keys away from QDialog.
 */
#include "libuiparts/dialog.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace velqo {

Dialog::Dialog(QWidget* parent) : QDialog(parent), application_dir_(QCoreApplication::applicationDirPath())
{
    setAttribute(Qt::WA_MouseTracking);
}

bool Dialog::InitializeWindow()
{
    return true;
}

QString Dialog::GetApplicationDirPath()
{
    return application_dir_;
}

QString Dialog::GetSkinsDirPath()
{
    return GetApplicationDirPath() + QStringLiteral("/skins");
}

Presenter* Dialog::GetPresenter()
{
    return presenter_;
}

void Dialog::SetPresenter(Presenter* presenter)
{
    // Only the pointer is kept; the dialog does not delete it.
    presenter_ = presenter;
}

void Dialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // QDialog would reject on Escape and click the default button on Return or Enter.
            event->ignore();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

}  // namespace velqo
