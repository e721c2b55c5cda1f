#include "libuiparts/shared_toast.h"

#include "libuiparts/center_window.h"
#include "libuiparts/transient_message.h"
#include "libuiparts/ui_thread.h"

#include <QPointer>
#include <QWidget>

namespace velqo {

namespace {

TransientMessage*& SharedToast()
{
    static TransientMessage* toast = nullptr;
    return toast;
}

// A toast of its own sits in the middle of the screen, one inside a parent
// in the middle of the parent. Every notice comes to the top, also one
// already showing: a window raised since (the lesson window activated)
// would hide it for the rest of its time.
void ShowOnTop(QWidget* toast)
{
    if (!toast->isVisible()) {
        toast->setWindowFlags(toast->windowFlags() | Qt::WindowStaysOnTopHint);
        toast->adjustSize();
        if (toast->isWindow())
            CenterWindow(toast);
        else
            toast->move(toast->parentWidget()->rect().center() - toast->rect().center());
        toast->show();
    }
    toast->raise();
}

}  // namespace

TransientMessage* creatTransientMessage()
{
    return CallOnUiThread<TransientMessage*>("creatTransientMessage", nullptr, [] {
        TransientMessage*& toast = SharedToast();
        if (!toast)
            toast = new TransientMessage(nullptr, QStringLiteral("提示"), QString());
        return toast;
    });
}

void destroyTransientMessage()
{
    PostToUiThread("destroyTransientMessage", [] {
        TransientMessage*& toast = SharedToast();
        delete toast;
        toast = nullptr;
    });
}

void transientInformation(QWidget* parent, const QString& text, QString gifPath, unsigned int seconds)
{
    PostToUiThread("transientInformation", [text, gifPath, seconds] {
        TransientMessage* toast = creatTransientMessage();
        toast->SetGifIcon(gifPath);
        toast->setText(text);
        toast->SetShowTime(seconds);
        ShowOnTop(toast);
    });
}

void HideSharedToast()
{
    if (TransientMessage* toast = SharedToast())
        toast->hide();
}

void ShowLoadingPicture(QWidget* parent, QString gifPath, unsigned int seconds)
{
    QPointer<QWidget> over(parent);
    PostToUiThread("ShowLoadingPicture", [over, gifPath, seconds] {
        auto* toast = new TransientMessage(over.data(), false);
        toast->setAttribute(Qt::WA_DeleteOnClose);
        toast->SetGifIcon(gifPath);
        toast->SetShowTime(seconds);
        toast->setFixedSize(32, 32);
        ShowOnTop(toast);
    });
}

}  // namespace velqo
