// Preloaded into client processes under test: answers every modal box at
// once, as a user closing it would, and writes what it showed to standard
// error ("modal <class>: <text>"). With MIROLAN_MODAL_SHOTS=<folder> each box
// is also saved there as a picture, to be looked at. With
// MIROLAN_MODAL_DIALOG_ANSWER=<number> every modal run other than a message
// box ends with that number instead.
#include "libbedrock/modal_hook.h"
#include "libuiparts/message_widget.h"

#include <QDateTime>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>

#include <cstdio>
#include <unistd.h>

namespace {

__attribute__((constructor)) void InstallModalReport()
{
    velqo::ModalHook::SetAnswerer([](QObject* dialog) {
        QString text;
        if (auto* box = qobject_cast<velqo::MessageWidget*>(dialog); box && box->GetTextWidget())
            text = box->GetTextWidget()->text();
        std::fprintf(stderr, "modal %s: %s\n", dialog ? dialog->metaObject()->className() : "?",
                     text.toUtf8().constData());
        std::fflush(stderr);
        const QString shots = qEnvironmentVariable("MIROLAN_MODAL_SHOTS");
        if (auto* widget = qobject_cast<QWidget*>(dialog); widget && !shots.isEmpty()) {
            widget->adjustSize();
            widget->grab().save(QStringLiteral("%1/%2-%3.png")
                                    .arg(shots)
                                    .arg(::getpid())
                                    .arg(QDateTime::currentMSecsSinceEpoch()));
        }
        bool numbered = false;
        const int dialog_answer = qEnvironmentVariableIntValue("MIROLAN_MODAL_DIALOG_ANSWER", &numbered);
        if (numbered && !qobject_cast<velqo::MessageWidget*>(dialog))
            return dialog_answer;
        return static_cast<int>(QMessageBox::Yes);
    });
}

}  // namespace
