// The chat panel of the classroom: the conversation page, a thin strip and
// the input box with its send button. Typed text leaves as
// SigSendChatMessage; received lines come in through OnRecviceChatMessage.
#pragma once

#include "libuiparts/widget.h"

class QFrame;
class QPushButton;

namespace velqo {

class TextEditEx;
class WebChatWidget;

class ChatWidget : public Widget {
    Q_OBJECT
public:
    explicit ChatWidget(QWidget* parent = nullptr);

    TextEditEx* GetInputEdit() const { return input_edit_; }
    QPushButton* GetSendButton() const { return send_button_; }
    QFrame* GetEmojFrame() const { return emoj_frame_; }
    QFrame* GetEditFrame() const { return edit_frame_; }
    WebChatWidget* GetWebChatWidget() const { return web_chat_widget_; }

    // Input box and send button together.
    void SetInputVisible(bool visible);
    // The own line number line (0 the first) not delivered, or delivered.
    void MarkOwnLine(int line, bool undelivered);

signals:
    void SigSendChatMessage(QString msg);

public slots:
    void OnSendButton();
    // msg is the chat payload {"role": n, "msg": "..."} of uid called name.
    void OnRecviceChatMessage(uint uid, QString name, QString msg);

private:
    void InitInput();
    QFrame* MakePageFrame();

    WebChatWidget* web_chat_widget_ = nullptr;
    TextEditEx* input_edit_ = nullptr;
    QPushButton* send_button_ = nullptr;
    QFrame* emoj_frame_ = nullptr;
    QFrame* edit_frame_ = nullptr;
};

}  // namespace velqo
