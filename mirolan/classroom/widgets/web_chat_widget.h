// The conversation page of the classroom chat. Lines reach the page's
// "appendChat" as one JSON text each; the page shows them as text.
#pragma once

#include "libbedrock/api/chat_message_records.h"
#include "libpagehost/web_browser_widget.h"

#include <QList>

namespace velqo {

class WebChatWidget : public WebBrowserWidget {
    Q_OBJECT
public:
    // Lines kept while the page is not up yet; the oldest go first.
    static constexpr int kMaxWaitingLines = 500;

    explicit WebChatWidget(const QString& url, QWidget* parent = nullptr);

    // A line that comes before the page has loaded waits for it.
    void AppendChat(const ChatMessageItem& item);
    // One own teacher line "Hello", for trying the page out.
    void AppendSampleChat();

private:
    void OnPageLoaded(bool ok);
    void SendToPage(const ChatMessageItem& item);

    bool page_up_ = false;
    QList<ChatMessageItem> waiting_;
};

}  // namespace velqo
