/*
 * Passes chat lines and delivery marks to the page as JavaScript calls with JSON text. Until the
 * first successful load both are queued; OnPageLoaded then sets page_up_ and sends them, and from
 * then on they go straight through.
 */
#include "mirolan/classroom/widgets/web_chat_widget.h"

#include "libbedrock/utf8_text.h"
#include "libpagehost/qcef_web_view.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <glog/logging.h>

#include <exception>
#include <string>

namespace velqo {

WebChatWidget::WebChatWidget(const QString& url, QWidget* parent) : WebBrowserWidget(url, parent)
{
    // Until the first page is there, the view has no page to hand events to
    // and would drop them.
    connect(view(), &QCefView::SigLoadFinished, this, &WebChatWidget::OnPageLoaded);
}

void WebChatWidget::OnPageLoaded(bool ok)
{
    // A failed load keeps the queues for a later try; a load after the first success sends nothing
    // again.
    if (!ok || page_up_)
        return;
    page_up_ = true;
    const QList<ChatMessageItem> waiting = waiting_;
    waiting_.clear();
    for (const ChatMessageItem& item : waiting)
        SendToPage(item);
    // Sent after the lines, because a mark refers to a line by its number and that line has to be
    // on the page first.
    const QMap<int, bool> marks = waiting_marks_;
    waiting_marks_.clear();
    for (auto it = marks.begin(); it != marks.end(); ++it)
        SendMarkToPage(it.key(), it.value());
}

void WebChatWidget::MarkOwnLine(int line, bool undelivered)
{
    if (line < 0)
        return;
    if (page_up_)
        SendMarkToPage(line, undelivered);
    else
        waiting_marks_[line] = undelivered;
}

void WebChatWidget::SendMarkToPage(int line, bool undelivered)
{
    const QJsonObject mark{{QStringLiteral("line"), line}, {QStringLiteral("undelivered"), undelivered}};
    callJavaScript(QStringLiteral("markChat"),
                   QString::fromUtf8(QJsonDocument(mark).toJson(QJsonDocument::Compact)).toStdWString());
}

void WebChatWidget::AppendChat(const ChatMessageItem& item)
{
    if (page_up_) {
        SendToPage(item);
        return;
    }
    if (waiting_.size() >= kMaxWaitingLines)
        waiting_.removeFirst();
    waiting_.append(item);
}

void WebChatWidget::SendToPage(const ChatMessageItem& item)
{
    ChatMessageItemEx line;
    line.SetParseObject(item);
    std::wstring text;
    // A line that cannot be converted is logged and skipped, so the rest of a waiting queue still
    // goes out.
    try {
        text = s2ws(line.Serialize());
    } catch (const std::exception& error) {
        LOG(WARNING) << "chat line not shown: " << error.what();
        return;
    }
    callJavaScript(QStringLiteral("appendChat"), text);
}

void WebChatWidget::AppendSampleChat()
{
    ChatMessageItem item;
    item.isself = true;
    item.role = 0;
    item.message = "Hello";
    AppendChat(item);
}

}  // namespace velqo
