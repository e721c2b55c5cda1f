/*
 * add ignores its arguments, so no bytes are sent here.
 */
#include "libcomms/send_task.h"

namespace velqo {

SendTask::SendTask(QObject* parent) : QObject(parent) {}

void SendTask::add(char*, int) {}

}  // namespace velqo
