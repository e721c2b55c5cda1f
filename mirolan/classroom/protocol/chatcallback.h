#pragma once

#include "mediacall/chat_engine_callback.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace velqo {

// The signalling engine's notifications as Qt signals. The engine calls on
// its own thread; the object belongs to the thread that first asked for it
// (the user-interface thread), so automatic connections queue every signal
// there with its arguments copied.
//
// Channel messages come at the broker's rate: at most MaxPostedMessages of
// them wait in the user-interface thread's event queue, and the engine's
// thread waits for room beyond that (its own queue, and then the broker
// connection, hold the rest back). A user-interface thread that takes none
// for kStallWait may itself be waiting on the engine (ending it waits for
// its thread): messages then go on without waiting until it takes one.
class ChatEngineCallbackQtImpl : public QObject, public ChatEngineCallback {
    Q_OBJECT
public:
    static constexpr int kDefaultMaxPostedMessages = 1000;
    static constexpr std::chrono::milliseconds kStallWait{500};

    // The one adapter, created on the first call and never destroyed.
    static ChatEngineCallbackQtImpl* GetInstance();

    void SetMaxPostedMessages(int count);
    int MaxPostedMessages() const;
    // Channel messages emitted and not yet reached in the event queue.
    int PostedMessages() const;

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
    // Before a channel message is posted; waits for room on an engine's
    // thread.
    void WaitForRoom();
    // The user-interface thread came to a posted message.
    void Taken();

    mutable std::mutex posted_mutex_;
    std::condition_variable room_;
    int posted_ = 0;
    int max_posted_ = kDefaultMaxPostedMessages;
    bool stalled_ = false;
};

}  // namespace velqo
