/*
 * Connects the channel's text signal to the window, passing on only texts that parse as a data
 * word.
 */
#include "mirolan/app/copy_data_receiver.h"

#include "mirolan/app/single_instance_channel.h"
#include "mirolan/window/copy_data_word.h"
#include "mirolan/window/main_window.h"

namespace velqo {

QMetaObject::Connection ReceiveCopyDataWords(SingleInstanceChannel& channel, MainWindow* window)
{
    // window is also the connection's context object, so Qt drops the connection when it is
    // destroyed and the captured pointer is not used afterwards.
    return QObject::connect(&channel, &SingleInstanceChannel::WordReceived, window,
                            [window](const QString& text) {
                                quint64 word = 0;
                                if (ParseCopyDataText(text, word))
                                    window->OnCopyDataWord(word);
                            });
}

}  // namespace velqo
