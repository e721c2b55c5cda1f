// The conversation page of the classroom chat. Lines reach the page's
// "appendChat" as one JSON text each; the page shows them as text.
#pragma once

#include "libbedrock/api/chat_message_records.h"
#include "libpagehost/web_browser_widget.h"

#include <QList>
#include <QMap>

namespace velqo {

class WebChatWidget : public WebBrowserWidget {
    Q_OBJECT
public:
    // Lines kept while the page is not up yet; the oldest go first.
    static constexpr int kMaxWaitingLines = 500;

    explicit WebChatWidget(const QString& url, QWidget* parent = nullptr);

    // A line that comes before the page has loaded waits for it.
    void AppendChat(const ChatMessageItem& item);
    // Marks the own line number line (0 the first) "未送达", or takes the
    // mark away; before the page has loaded it waits for it.
    void MarkOwnLine(int line, bool undelivered);
    // One own teacher line "Hello", for trying the page out.
    void AppendSampleChat();

private:
    void OnPageLoaded(bool ok);
    void SendToPage(const ChatMessageItem& item);

    void SendMarkToPage(int line, bool undelivered);

    bool page_up_ = false;
    QList<ChatMessageItem> waiting_;
    QMap<int, bool> waiting_marks_;
};

}  // namespace velqo
