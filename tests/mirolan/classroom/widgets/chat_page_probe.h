// Looks into the chat page of a chat panel: loads the page installed in the
// program folder and reads its document from the page's own world.
#pragma once

#include "libpagehost/allowed_pages.h"
#include "libpagehost/qcef_web_view.h"
#include "mirolan/classroom/widgets/chat_widget.h"
#include "mirolan/classroom/widgets/web_chat_widget.h"
#include "tests/support/wait_until.h"

#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>
#include <utility>

namespace velqo::test {

inline QString InstalledChatPage()
{
    return QStringLiteral(MIROLAN_PROGRAM_DIR "/html/chat/chat.html");
}

inline QWebEnginePage* ChatPage(WebChatWidget& page)
{
    return page.view()->browserWidget()->page();
}

inline QWebEnginePage* ChatPage(ChatWidget& chat)
{
    return ChatPage(*chat.GetWebChatWidget());
}

// The program folder of the tests is not the one holding the pages: the
// panel's page view is pointed at the installed page.
inline bool LoadInstalledChatPage(ChatWidget& chat)
{
    AllowedPages::AllowFolder(QStringLiteral(MIROLAN_PROGRAM_DIR "/html"));
    auto result = std::make_shared<std::pair<bool, bool>>(false, false);
    QObject::connect(ChatPage(chat), &QWebEnginePage::loadFinished, ChatPage(chat), [result](bool ok) {
        *result = {true, ok};
    });
    chat.GetWebChatWidget()->load(QUrl::fromLocalFile(InstalledChatPage()).toString());
    return WaitUntil([result] { return result->first; }, 20000) && result->second;
}

inline QVariant EvalInChatPage(WebChatWidget& page, const QString& script)
{
    auto answer = std::make_shared<std::pair<bool, QVariant>>();
    ChatPage(page)->runJavaScript(script, [answer](const QVariant& value) { *answer = {true, value}; });
    WaitUntil([answer] { return answer->first; }, 10000);
    return answer->second;
}

inline QVariant EvalInChatPage(ChatWidget& chat, const QString& script)
{
    return EvalInChatPage(*chat.GetWebChatWidget(), script);
}

inline int ChatLineCount(WebChatWidget& page)
{
    return EvalInChatPage(page, QStringLiteral("document.querySelectorAll('#chat .line').length")).toInt();
}

inline bool WaitChatLines(WebChatWidget& page, int count)
{
    return WaitUntil([&page, count] { return ChatLineCount(page) >= count; }, 10000);
}

inline bool WaitChatLines(ChatWidget& chat, int count)
{
    return WaitChatLines(*chat.GetWebChatWidget(), count);
}

}  // namespace velqo::test
