/*
 * Passes the signalling engine's callbacks on as Qt signals and logs most of them; two query
 * results are logged without a signal. Channel messages are also held back. WaitForRoom counts a
 * message before it is emitted, and a queued call to Taken behind it takes it off the count once
 * the event loop gets there. The count, its limit and the stall flag are shared between the two
 * threads under posted_mutex_, with room_ waking those who wait.
 */
#include "mirolan/classroom/protocol/chatcallback.h"

#include "mirolan/classroom/protocol/engine_text.h"

#include <glog/logging.h>

#include <QMetaObject>
#include <QStringList>
#include <QThread>

namespace velqo {

namespace {

// A text for the log line; the log shows what the engine gave, as text.
std::string Logged(const char* text, size_t size)
{
    return EngineText(text, size).toStdString();
}

}  // namespace

ChatEngineCallbackQtImpl::ChatEngineCallbackQtImpl() = default;

void ChatEngineCallbackQtImpl::SetMaxPostedMessages(int count)
{
    {
        std::lock_guard<std::mutex> lock(posted_mutex_);
        // At least 1: with a limit of 0 the condition posted_ < max_posted_ could never hold, and
        // every wait would run into its timeout.
        max_posted_ = count > 0 ? count : 1;
    }
    // A raised limit may make room at once, so waiting threads must test their condition again.
    // Notifying after the lock is released spares them from waking into a held mutex.
    room_.notify_all();
}

int ChatEngineCallbackQtImpl::MaxPostedMessages() const
{
    std::lock_guard<std::mutex> lock(posted_mutex_);
    return max_posted_;
}

int ChatEngineCallbackQtImpl::PostedMessages() const
{
    std::lock_guard<std::mutex> lock(posted_mutex_);
    return posted_;
}

// Waits only when called off the object's own thread and no stall is known. With a limit of 1000,
// message 1001 waits up to 500 ms. If none is taken by then, it is posted anyway and message 1002
// follows without a wait. The next Taken ends the stall, and waiting starts again while the count
// is at or above 1000.
void ChatEngineCallbackQtImpl::WaitForRoom()
{
    // A unique_lock, since wait_for has to release the mutex while it sleeps; otherwise Taken
    // could not lower the count.
    std::unique_lock<std::mutex> lock(posted_mutex_);
    // The user-interface thread itself never waits: only it makes room.
    if (QThread::currentThread() != thread() && !stalled_ &&
        !room_.wait_for(lock, kStallWait, [this] { return posted_ < max_posted_; })) {
        // Set once per stall, so a burst costs one timeout and one warning rather than 500 ms for
        // each message.
        stalled_ = true;
        LOG(WARNING) << "classroom: " << posted_
                     << " channel messages wait for the window, which takes none; no longer held back";
    }
    // Counted on every path, also after a timeout, because each message is followed by one Taken.
    // The count may therefore pass the limit during a stall.
    ++posted_;
}

void ChatEngineCallbackQtImpl::Taken()
{
    {
        std::lock_guard<std::mutex> lock(posted_mutex_);
        --posted_;
        // A message that was reached shows that the event queue moves again, so later messages may
        // be held back once more.
        stalled_ = false;
    }
    room_.notify_all();
}

ChatEngineCallbackQtImpl* ChatEngineCallbackQtImpl::GetInstance()
{
    // Created once even when first calls race. The creating thread matters twice: signals are
    // queued to it, and WaitForRoom never blocks it.
    static ChatEngineCallbackQtImpl* const instance = new ChatEngineCallbackQtImpl();
    return instance;
}

void ChatEngineCallbackQtImpl::OnLogin(int code, unsigned uid)
{
    LOG(INFO) << "ChatEngineCallbackQtImpl::OnLogin() code: " << code << " uid: " << uid;
    emit sigLogin(code, uid);
}

void ChatEngineCallbackQtImpl::OnLogout(int code)
{
    LOG(INFO) << "ChatEngineCallbackQtImpl::OnLogout() code: " << code;
    emit sigLogout(code);
}

void ChatEngineCallbackQtImpl::OnChannelJoined(int code, const char* channel, size_t channel_size)
{
    LOG(INFO) << "ChatEngineCallbackQtImpl::OnChannelJoined()"
              << " code: " << code << " channel_id: " << Logged(channel, channel_size)
              << " channel_id_size: " << channel_size;
    emit sigChannelJoin(code, EngineText(channel, channel_size));
}

void ChatEngineCallbackQtImpl::OnChannelLeaved(int code, const char* channel, size_t channel_size)
{
    LOG(INFO) << "ChatEngineCallbackQtImpl::OnChannelLeaved() code: " << code
              << " channel_id: " << Logged(channel, channel_size) << " channel_id_size: " << channel_size;
    emit sigChannelLeave(code, EngineText(channel, channel_size));
}

void ChatEngineCallbackQtImpl::OnUserJoined(const char* account, size_t account_size, unsigned uid)
{
    LOG(INFO) << "ChatEngineCallbackQtImpl::OnUserJoined() account: " << Logged(account, account_size)
              << " account_size: " << account_size << " uid: " << uid;
    emit sigUserJoin(EngineText(account, account_size), uid);
}

void ChatEngineCallbackQtImpl::OnUserLeaved(const char* account, size_t account_size, unsigned uid)
{
    LOG(INFO) << "ChatEngineCallbackQtImpl::OnUserLeaved() account: " << Logged(account, account_size)
              << " account_size: " << account_size << " uid: " << uid;
    emit sigUserLeave(EngineText(account, account_size), uid);
}

void ChatEngineCallbackQtImpl::OnChannelUserList(int n, char** accounts, unsigned* uids)
{
    // The two lists are filled in step, so the same index in both means the same user. A zero or
    // negative n leaves both empty.
    LOG(INFO) << "ChatEngineCallbackQtImpl::OnChannelUserList() n: " << n;
    QStringList account_list;
    QStringList uid_list;
    // Missing arrays give empty lists rather than a read through null.
    for (int i = 0; accounts && uids && i < n; ++i) {
        const QString account = EngineText(accounts[i]);
        account_list << account;
        uid_list << QString::number(uids[i]);
        LOG(INFO) << "ChatEngineCallbackQtImpl::OnChannelUserList()"
                  << " accounts[" << i << "]: " << account.toStdString() << " uids[" << i << "]: " << uids[i];
    }
    // n goes on as the engine gave it, even when a missing array left the lists empty; the list
    // lengths tell how many entries there are to read.
    emit sigChannelUserList(n, QVariant(account_list), QVariant(uid_list));
}

void ChatEngineCallbackQtImpl::OnChannelQueryUserNumResult(int code, const char* channel, size_t channel_size,
                                                           int num)
{
    LOG(INFO) << "ChatEngineCallbackQtImpl::OnChannelQueryUserNumResult()"
              << " code: " << code << "channel_id" << Logged(channel, channel_size)
              << " channel_id_size: " << channel_size << " num: " << num;
}

void ChatEngineCallbackQtImpl::onQueryUserStatusResult(const char* name, size_t name_size, const char* status,
                                                       size_t status_size)
{
    LOG(INFO) << "ChatEngineCallbackQtImpl::onQueryUserStatusResult()"
              << " name: " << Logged(name, name_size) << "name_size" << name_size
              << " status: " << Logged(status, status_size) << " status_size: " << status_size;
}

void ChatEngineCallbackQtImpl::OnMessageInstanceReceive(const char* account, size_t account_size,
                                                        unsigned uid, const char* msg, size_t msg_size)
{
    emit sigMessageInstanceReceive(EngineText(account, account_size), uid, EngineText(msg, msg_size));
}

void ChatEngineCallbackQtImpl::OnMessageChannelReceive(const char* channel, size_t channel_size,
                                                       const char* account, size_t account_size, unsigned uid,
                                                       const char* msg, size_t msg_size)
{
    // Has to come before the emit: if the message were posted first, Taken could run before the
    // increment and bring the count below zero.
    WaitForRoom();
    emit sigMessageChannelReceive(EngineText(channel, channel_size), EngineText(account, account_size), uid,
                                  EngineText(msg, msg_size));
    // Behind the message in the user-interface thread's queue: it has come
    // to the message when it comes to this.
    QMetaObject::invokeMethod(
        this, [this] { Taken(); }, Qt::QueuedConnection);
}

// Failures are logged at any verbosity, successes from verbosity 1 on; the signal goes out in both
// cases.
void ChatEngineCallbackQtImpl::OnMessageSend(int code, const char* message_id, size_t message_id_size)
{
    // Every stroke is acknowledged: a line per success would cost the
    // signalling thread more than the send itself.
    if (code != 0 || VLOG_IS_ON(1))
        LOG(INFO) << "ChatEngineCallbackQtImpl::OnMessageSend() code: " << code
                  << " messageID: " << Logged(message_id, message_id_size)
                  << " messageID_size: " << message_id_size;
    // The lesson counts the answers to its sends: a failed stroke goes again.
    emit sigMessageSend(code, EngineText(message_id, message_id_size));
}

void ChatEngineCallbackQtImpl::OnError(int code, const char* name, size_t name_size, const char* desc,
                                       size_t desc_size)
{
    LOG(INFO) << "ChatEngineCallbackQtImpl::OnError() code: " << code << " name: " << Logged(name, name_size)
              << " name_size: " << name_size << " desc: " << Logged(desc, desc_size)
              << " desc_size: " << desc_size;
    emit sigError(code, EngineText(name, name_size), EngineText(desc, desc_size));
}

}  // namespace velqo
