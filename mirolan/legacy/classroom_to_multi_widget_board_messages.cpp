// The multi-member window's board messages: what it sends when the user
// draws and how it reads what the other members send. Every function here
// runs on the user-interface thread.
#include "mirolan/legacy/classroom_to_multi_widget.h"

namespace velqo {

// The board message format is not built yet: nothing is read or sent.

void ClassroomToMultiWidget::ParseChannelMessage(const char*, size_t) {}

void ClassroomToMultiWidget::SendBoardSize() {}

void ClassroomToMultiWidget::OnNoitfyDrawShape() {}

}  // namespace velqo
