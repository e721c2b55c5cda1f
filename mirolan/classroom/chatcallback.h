#pragma once

#include "mediacall/chat_engine_callback.h"

#include <QObject>
#include <QString>
#include <QVariant>

namespace velqo {

// The signalling engine's notifications as Qt signals. The engine calls on
// its own thread; the object belongs to the thread that first asked for it
// (the user-interface thread), so automatic connections queue every signal
// there with its arguments copied. The channel-message signal is meant for a
// blocking-queued connection: the engine's thread then waits until one
// message is handled before it delivers the next.
class ChatEngineCallbackQtImpl : public QObject, public ChatEngineCallback {
    Q_OBJECT
public:
    // The one adapter, created on the first call and never destroyed.
    static ChatEngineCallbackQtImpl* GetInstance();

    void OnLogin(int code, unsigned uid) override;
    void OnLogout(int code) override;
    void OnChannelJoined(int code, const char* channel, size_t channel_size) override;
    void OnChannelLeaved(int code, const char* channel, size_t channel_size) override;
    void OnUserJoined(const char* account, size_t account_size, unsigned uid) override;
    void OnUserLeaved(const char* account, size_t account_size, unsigned uid) override;
    void OnChannelUserList(int n, char** accounts, unsigned* uids) override;
    void OnChannelQueryUserNumResult(int code, const char* channel, size_t channel_size, int num) override;
    void onQueryUserStatusResult(const char* name, size_t name_size, const char* status,
                                 size_t status_size) override;
    void OnMessageInstanceReceive(const char* account, size_t account_size, unsigned uid, const char* msg,
                                  size_t msg_size) override;
    void OnMessageChannelReceive(const char* channel, size_t channel_size, const char* account,
                                 size_t account_size, unsigned uid, const char* msg,
                                 size_t msg_size) override;
    void OnMessageSend(int code, const char* message_id, size_t message_id_size) override;
    void OnError(int code, const char* name, size_t name_size, const char* desc, size_t desc_size) override;

signals:
    void sigLogin(int code, uint uid);
    void sigLogout(int code);
    void sigChannelJoin(int code, QString channel_id);
    void sigChannelLeave(int code, QString channel_id);
    void sigUserJoin(QString account, uint uid);
    void sigUserLeave(QString account, uint uid);
    // Both variants hold a QStringList; the uids as decimal texts.
    void sigChannelUserList(int n, QVariant accounts, QVariant uids);
    void sigMessageInstanceReceive(QString account, uint uid, QString msg);
    void sigMessageChannelReceive(QString channel_id, QString account, uint uid, QString msg);
    // Declared for receivers that connect to it; nothing emits it.
    void sigMessageSend(int code, QString msgID);
    void sigError(int code, QString name, QString desc);

private:
    ChatEngineCallbackQtImpl();
};

}  // namespace velqo
