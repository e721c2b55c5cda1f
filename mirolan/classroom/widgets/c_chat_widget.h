// A list-based chat panel: one row (head icon, name and text bubble) per
// line. The classroom shows its chat as a page (ChatWidget); this panel is
// kept for windows that want a plain widget list.
#pragma once

#include "libbedrock/api/chat_message_records.h"

#include <QWidget>

class QListWidget;

namespace velqo {

class CChatWidget : public QWidget {
    Q_OBJECT
public:
    explicit CChatWidget(QWidget* parent = nullptr);

    // Adds the line as the last row and scrolls to it.
    void AddChatMessage(const ChatMessageItem& item);

    QListWidget* GetListWidget() const { return list_; }

private:
    QListWidget* list_ = nullptr;
};

}  // namespace velqo
