// Preloaded into client processes under test: answers every modal box at
// once, as a user closing it would, and writes what it showed to standard
// error ("modal <class>: <text>").
#include "libbedrock/modal_hook.h"
#include "libuiparts/message_widget.h"

#include <QLabel>
#include <QMessageBox>

#include <cstdio>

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
        return static_cast<int>(QMessageBox::Yes);
    });
}

}  // namespace
