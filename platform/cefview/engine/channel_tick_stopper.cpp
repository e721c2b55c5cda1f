#include "platform/cefview/engine/channel_tick_stopper.h"

#include <QEvent>
#include <QWebChannel>

#include <cstring>

namespace velqo {

ChannelTickStopper::ChannelTickStopper(QWebChannel* channel) : QObject(channel), channel_(channel)
{
    // The timer belongs to the channel's publisher, a private child.
    for (QObject* child : channel->children()) {
        if (std::strcmp(child->metaObject()->className(), "QMetaObjectPublisher") == 0)
            child->installEventFilter(this);
    }
}

bool ChannelTickStopper::eventFilter(QObject* watched, QEvent* event)
{
    // Updates blocked by someone else stay so, and their timer is stopped.
    if (event->type() != QEvent::Timer || channel_->blockUpdates())
        return QObject::eventFilter(watched, event);
    channel_->setBlockUpdates(true);
    channel_->setBlockUpdates(false);
    return true;
}

}  // namespace velqo
