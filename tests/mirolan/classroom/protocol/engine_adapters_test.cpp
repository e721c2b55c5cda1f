// The engine callback adapters: every engine notification called from an
// engine thread arrives as a Qt signal on the user-interface thread with its
// texts copied, or as a console or log line where it has no signal.
#include "mirolan/classroom/protocol/av_call_engine_callback_qt_impl.h"
#include "mirolan/classroom/protocol/chatcallback.h"
#include "mirolan/devicetest/device_test_engine_events.h"
#include "tests/support/wait_until.h"

#include <glog/logging.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QMetaMethod>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velqo {
namespace {

using test::WaitUntil;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// What reached the user-interface thread: one line per signal with its
// arguments, and whether each came on that thread.
class Arrivals : public QObject {
public:
    void Add(const QString& line)
    {
        lines_ << line;
        // thread() is the thread this object was created on, the one running the tests. The flag
        // only ever goes from true to false: one line on a wrong thread keeps it false, even after
        // Clear, which drops the lines alone.
        on_ui_thread_ = on_ui_thread_ && QThread::currentThread() == thread();
    }
    const QStringList& lines() const { return lines_; }
    bool on_ui_thread() const { return on_ui_thread_; }
    void Clear() { lines_.clear(); }

private:
    QStringList lines_;
    bool on_ui_thread_ = true;
};

// Runs the call on a thread of its own, as an engine does, then lets the
// queued signals arrive.
void FromEngineThread(const std::function<void()>& call)
{
    std::thread engine(call);
    // join runs no events, so the queued signals wait until the call has returned and its local
    // buffers are gone. A blocking connection would deadlock here, because the engine thread would
    // wait for a handler that this thread cannot run.
    engine.join();
    // The condition is never met, so the whole wait is spent running events. That also leaves time
    // for a signal that should not have been sent to show up.
    WaitUntil([] { return false; }, 20);
}

// Collects the glog lines written while it lives, with their file names.
class LogLines : public google::LogSink {
public:
    // glog keeps only the pointer, so the sink must be taken out again before the object goes,
    // which the destructor does.
    LogLines() { google::AddLogSink(this); }
    ~LogLines() override { google::RemoveLogSink(this); }
    void send(google::LogSeverity severity, const char*, const char* base_filename, int, const struct ::tm*,
              const char* message, size_t message_len) override
    {
        // Lines are sent from the engine thread while the test may be reading them on its own, so
        // each access takes the same mutex.
        std::lock_guard<std::mutex> lock(mutex_);
        // The length is used because a sink's message need not end with a zero.
        lines_.emplace_back(message, message_len);
        // A single line of another severity or from another source file turns the flag off for
        // good.
        if (severity != google::GLOG_INFO || std::string(base_filename) != "chatcallback.cpp")
            all_info_from_chatcallback_ = false;
    }
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    bool AllInfoFromChatcallback()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return all_info_from_chatcallback_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
    bool all_info_from_chatcallback_ = true;
};

// Lists the methods an object's own class declares to Qt's meta-object system, in their order
// there, and marks those that are not signals. An added slot therefore fails the comparison just
// as a missing signal does.
QStringList SignalNames(const QObject* object)
{
    QStringList names;
    const QMetaObject* meta = object->metaObject();
    // Starting at methodOffset leaves out what is inherited from QObject, such as destroyed and
    // deleteLater.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        names << QString::fromLatin1(method.methodSignature()) +
                     (method.methodType() == QMetaMethod::Signal ? "" : " (not a signal)");
    }
    return names;
}

class AvAdapterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AvCallEngineCallbackQtImpl* a = adapter_;
        auto add = [this](const QString& line) { arrivals_.Add(line); };
        // arrivals_ is the context object of each connection. The default connection type compares
        // its thread with the emitting one, so a signal sent from an engine thread is queued and
        // its lambda runs on the thread of arrivals_.
        QObject::connect(
            a, &AvCallEngineCallbackQtImpl::SigJoinChannel, &arrivals_,
            [=](QString channel, uint uid) { add(QString("join %1 %2").arg(channel).arg(uid)); });
        QObject::connect(a, &AvCallEngineCallbackQtImpl::SigLeaveChannel, &arrivals_, [=] { add("leave"); });
        QObject::connect(a, &AvCallEngineCallbackQtImpl::SigUserJoined, &arrivals_,
                         [=](uint uid, int elapsed) { add(QString("joined %1 %2").arg(uid).arg(elapsed)); });
        QObject::connect(a, &AvCallEngineCallbackQtImpl::SigUserOffline, &arrivals_,
                         [=](uint uid, int reason) { add(QString("offline %1 %2").arg(uid).arg(reason)); });
        // QString::arg prints a bool as a number, so muted reads 1 and not muted 0 in the expected
        // lines.
        QObject::connect(a, &AvCallEngineCallbackQtImpl::SigUserMuteAudio, &arrivals_,
                         [=](uint uid, bool muted) { add(QString("audio %1 %2").arg(uid).arg(muted)); });
        QObject::connect(a, &AvCallEngineCallbackQtImpl::SigUserMuteVideo, &arrivals_,
                         [=](uint uid, bool muted) { add(QString("video %1 %2").arg(uid).arg(muted)); });
        QObject::connect(a, &AvCallEngineCallbackQtImpl::SigAudioVolumeIndication, &arrivals_,
                         [=](uint uid, uint volume, int total) {
                             add(QString("volume %1 %2 %3").arg(uid).arg(volume).arg(total));
                         });
        QObject::connect(a, &AvCallEngineCallbackQtImpl::SigNetworkQuality, &arrivals_,
                         [=](int quality) { add(QString("network %1").arg(quality)); });
        QObject::connect(a, &AvCallEngineCallbackQtImpl::SigNetworkTestRet, &arrivals_,
                         [=](int quality) { add(QString("lastmile %1").arg(quality)); });
        QObject::connect(a, &AvCallEngineCallbackQtImpl::SigFirstRemoteVideoDecoded, &arrivals_,
                         [=](uint uid) { add(QString("remote %1").arg(uid)); });
        QObject::connect(a, &AvCallEngineCallbackQtImpl::SigFirstLocalVideoFrame, &arrivals_,
                         [=](int width, int height, int elapsed) {
                             add(QString("local %1 %2 %3").arg(width).arg(height).arg(elapsed));
                         });
        QObject::connect(a, &AvCallEngineCallbackQtImpl::SigError, &arrivals_,
                         [=](int err, QString msg) { add(QString("error %1 %2").arg(err).arg(msg)); });
        QObject::connect(a, &AvCallEngineCallbackQtImpl::SigAudioQuality, &arrivals_,
                         [=](uint uid, int quality, ushort delay, ushort lost) {
                             add(QString("quality %1 %2 %3 %4").arg(uid).arg(quality).arg(delay).arg(lost));
                         });
    }
    // The null signal and null method act as wildcards, so this cuts each link from the adapter to
    // this test's arrivals_ at once. The adapter itself lives on and is used again by the next
    // test.
    void TearDown() override { QObject::disconnect(adapter_, nullptr, &arrivals_, nullptr); }

    AvCallEngineCallbackQtImpl* adapter_ = AvCallEngineCallbackQtImpl::GetInstance();
    Arrivals arrivals_;
};

TEST_F(AvAdapterTest, OneAdapterOnTheUserInterfaceThreadWithThirteenSignals)
{
    EXPECT_EQ(AvCallEngineCallbackQtImpl::GetInstance(), adapter_);
    EXPECT_EQ(adapter_->thread(), QThread::currentThread());
    // Compares complete signatures in order, so renaming, reordering or changing the argument type
    // of a signal fails here.
    EXPECT_THAT(SignalNames(adapter_),
                ElementsAre("SigJoinChannel(QString,uint)", "SigLeaveChannel()", "SigUserJoined(uint,int)",
                            "SigUserOffline(uint,int)", "SigUserMuteAudio(uint,bool)",
                            "SigUserMuteVideo(uint,bool)", "SigAudioVolumeIndication(uint,uint,int)",
                            "SigNetworkQuality(int)", "SigNetworkTestRet(int)",
                            "SigFirstRemoteVideoDecoded(uint)", "SigFirstLocalVideoFrame(int,int,int)",
                            "SigAudioQuality(uint,int,ushort,ushort)", "SigError(int,QString)"));
}

TEST_F(AvAdapterTest, NotificationsArriveAsSignalsWithTheirTextsCopied)
{
    // Calls go through the callback interface, the way an engine makes them, and not through the
    // adapter's own type.
    AvCallEngineCallback* engine_face = adapter_;
    FromEngineThread([engine_face] {
        // One buffer is used again for each text. It is overwritten before any signal is handled,
        // so a signal that kept only the pointer would deliver the wrong text.
        char channel[32];
        std::strcpy(channel, u8"课堂-42");
        engine_face->OnJoinChannel(channel, 7);
        std::strcpy(channel, "overwritten");
        std::strcpy(channel, "again");
        // Joining again has no signal of its own: it arrives as SigJoinChannel, here as "join
        // again 8".
        engine_face->OnRejoinChannel(channel, 8);
        std::memset(channel, 'x', sizeof(channel) - 1);
        // A null name becomes an empty text, which is why "join  9" is expected with two spaces.
        engine_face->OnJoinChannel(nullptr, 9);
        engine_face->OnLeaveChannel();
        engine_face->OnUserJoined(11, 250);
        engine_face->OnUserOffline(11, 1);
        engine_face->OnUserMuteAudio(12, true);
        engine_face->OnUserMuteVideo(12, false);
        // 65535 is the largest value a ushort holds, so this shows that the delay passes through
        // without being cut or turned negative.
        engine_face->OnAudioQuality(13, 4, 65535, 3);
        engine_face->OnAudioVolumeIndication(14, 200, 230);
        engine_face->onLastmileQuality(2);
        // Only the last argument goes on: 15, 5 and 1 arrive as "network 1".
        engine_face->OnNetworkQuality(15, 5, 1);
        engine_face->OnFirstLocalVideoFrame(640, 480, 90);
        engine_face->OnFirstRemoteVideoDecoded(16, 320, 240, 40);
        std::strcpy(channel, "No space left on device");
        engine_face->OnError(1103, channel);
        std::strcpy(channel, "overwritten");
    });
    EXPECT_TRUE(arrivals_.on_ui_thread());
    // Events queued by one thread for one receiver keep their order, so the lines must stand in
    // the order of the calls above.
    EXPECT_THAT(arrivals_.lines(),
                ElementsAre(QString::fromUtf8(u8"join 课堂-42 7"), "join again 8", "join  9", "leave",
                            "joined 11 250", "offline 11 1", "audio 12 1", "video 12 0",
                            "quality 13 4 65535 3", "volume 14 200 230", "lastmile 2", "network 1",
                            "local 640 480 90", "remote 16", "error 1103 No space left on device"));
}

TEST_F(AvAdapterTest, MicrophoneLevelsAlsoReachTheDeviceTestPagesOnTheUserInterfaceThread)
{
    // TearDown cuts only the adapter's links. This one comes from another long-lived object and
    // ends when arrivals_ is destroyed after the test.
    QObject::connect(DeviceTestEngineEvents::GetInstance(), &DeviceTestEngineEvents::SigAudioVolumeIndication,
                     &arrivals_, [this](uint uid, uint volume, int total) {
                         arrivals_.Add(QString("device test %1 %2 %3").arg(uid).arg(volume).arg(total));
                     });
    AvCallEngineCallback* engine_face = adapter_;
    FromEngineThread([engine_face] {
        engine_face->OnAudioVolumeIndication(0, 120, 120);
        engine_face->OnAudioVolumeIndication(5, 30, 200);
    });
    EXPECT_TRUE(arrivals_.on_ui_thread());
    // Each call gives two lines, first from the adapter and then from the device test object,
    // before those of the next call. User id 0 and other ids are passed on alike.
    EXPECT_THAT(arrivals_.lines(), ElementsAre("volume 0 120 120", "device test 0 120 120", "volume 5 30 200",
                                               "device test 5 30 200"));
}

TEST_F(AvAdapterTest, NotificationsWithoutSignalWriteConsoleLinesOnly)
{
    AvCallEngineCallback* engine_face = adapter_;
    ::testing::internal::CaptureStdout();
    FromEngineThread([engine_face] {
        engine_face->OnWarning(104, "warned");
        engine_face->OnError(17, nullptr);
        engine_face->OnAudioDeviceStateChanged("mic-1", 1, 2);
        // A null device id is printed as an empty text, so the expected line has nothing between
        // "deviceId:" and the comma.
        engine_face->OnVideoDeviceStateChanged(nullptr, 3, 0);
        engine_face->OnFirstRemoteVideoFrame(21, 320, 240, 40);
        // This call leaves no trace: neither the expected output nor the list of arrivals has a
        // line for it.
        engine_face->OnApiCallExecuted("joinChannel", 0);
        engine_face->OnConnectionLost();
        engine_face->OnUserEnableVideo(22, true);
        engine_face->OnUserEnableVideo(23, false);
    });
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(
        out,
        "AvCallEngineCallbackQtImpl::OnWarning => warn:104\n"
        "AvCallEngineCallbackQtImpl::OnError => err:17\n"
        "AvCallEngineCallbackQtImpl::OnAudioDeviceStateChanged => deviceId:mic-1,deviceType:1,deviceState:2\n"
        "AvCallEngineCallbackQtImpl::OnVideoDeviceStateChanged => deviceId:,deviceType:3,deviceState:0\n"
        "AvCallEngineCallbackQtImpl::OnFirstRemoteVideoFrame => uid:21,width:320, height240\n"
        "AvCallEngineCallbackQtImpl::OnConnectionLost\n"
        "AvCallEngineCallbackQtImpl::OnUserEnableVideo => uid:22,enabled:1\n"
        "AvCallEngineCallbackQtImpl::OnUserEnableVideo => uid:23,enabled:0\n");
    // An error is also a signal, for the recording to hear of its file.
    EXPECT_THAT(arrivals_.lines(), ElementsAre("error 17 "));

    ::testing::internal::CaptureStdout();
    // Unlike most of the calls above, these three do both: they write a console line and send a
    // signal.
    FromEngineThread([engine_face] {
        engine_face->onLastmileQuality(3);
        engine_face->OnFirstLocalVideoFrame(640, 480, 90);
        engine_face->OnFirstRemoteVideoDecoded(16, 320, 240, 40);
    });
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "AvCallEngineCallbackQtImpl::onLastmileQuality => quality:3\n"
              "AvCallEngineCallbackQtImpl::OnFirstLocalVideoFrame => width:640,height480\n"
              "AvCallEngineCallbackQtImpl::OnFirstRemoteVideoDecoded => uid:16,width:320, height240\n");
    // The arrivals were not cleared in between, so "error 17 " from the first half still stands in
    // front.
    EXPECT_THAT(arrivals_.lines(), ElementsAre("error 17 ", "lastmile 3", "local 640 480 90", "remote 16"));
}

TEST_F(AvAdapterTest, LastMileReportsAlsoReachTheDeviceTestPagesOnTheUserInterfaceThread)
{
    QObject::connect(DeviceTestEngineEvents::GetInstance(), &DeviceTestEngineEvents::SigNetworkTestRet,
                     &arrivals_,
                     [this](int quality) { arrivals_.Add(QString("device test %1").arg(quality)); });
    AvCallEngineCallback* engine_face = adapter_;
    ::testing::internal::CaptureStdout();
    FromEngineThread([engine_face] {
        engine_face->onLastmileQuality(4);
        engine_face->OnNetworkQuality(15, 5, 1);
    });
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(arrivals_.on_ui_thread());
    // Only the last-mile report is passed on to the device test object. The network quality during
    // a call gives one line, from the adapter alone.
    EXPECT_THAT(arrivals_.lines(), ElementsAre("lastmile 4", "device test 4", "network 1"));
    EXPECT_EQ(DeviceTestEngineEvents::GetInstance()->thread(), QThread::currentThread());
}

class ChatAdapterTest : public ::testing::Test {
protected:
    // Connects each signal except sigMessageChannelReceive. The tests of channel messages connect
    // that one themselves, because one needs a blocking connection and the other a queued one.
    void SetUp() override
    {
        ChatEngineCallbackQtImpl* a = adapter_;
        auto add = [this](const QString& line) { arrivals_.Add(line); };
        QObject::connect(a, &ChatEngineCallbackQtImpl::sigLogin, &arrivals_,
                         [=](int code, uint uid) { add(QString("login %1 %2").arg(code).arg(uid)); });
        QObject::connect(a, &ChatEngineCallbackQtImpl::sigLogout, &arrivals_,
                         [=](int code) { add(QString("logout %1").arg(code)); });
        QObject::connect(
            a, &ChatEngineCallbackQtImpl::sigChannelJoin, &arrivals_,
            [=](int code, QString channel) { add(QString("join %1 [%2]").arg(code).arg(channel)); });
        QObject::connect(
            a, &ChatEngineCallbackQtImpl::sigChannelLeave, &arrivals_,
            [=](int code, QString channel) { add(QString("leave %1 [%2]").arg(code).arg(channel)); });
        QObject::connect(
            a, &ChatEngineCallbackQtImpl::sigUserJoin, &arrivals_,
            [=](QString account, uint uid) { add(QString("user+ [%1] %2").arg(account).arg(uid)); });
        QObject::connect(
            a, &ChatEngineCallbackQtImpl::sigUserLeave, &arrivals_,
            [=](QString account, uint uid) { add(QString("user- [%1] %2").arg(account).arg(uid)); });
        // The lists travel as QVariant, so the line first shows with two 1s that both hold a
        // QStringList. The brackets keep empty lists and empty texts visible.
        QObject::connect(a, &ChatEngineCallbackQtImpl::sigChannelUserList, &arrivals_,
                         [=](int n, QVariant accounts, QVariant uids) {
                             add(QString("list %1 %2 %3 [%4] [%5]")
                                     .arg(n)
                                     .arg(accounts.userType() == QMetaType::QStringList)
                                     .arg(uids.userType() == QMetaType::QStringList)
                                     .arg(accounts.toStringList().join(","))
                                     .arg(uids.toStringList().join(",")));
                         });
        QObject::connect(a, &ChatEngineCallbackQtImpl::sigMessageInstanceReceive, &arrivals_,
                         [=](QString account, uint uid, QString msg) {
                             add(QString("p2p [%1] %2 [%3]").arg(account).arg(uid).arg(msg));
                         });
        QObject::connect(a, &ChatEngineCallbackQtImpl::sigMessageSend, &arrivals_,
                         [=](int code, QString id) { add(QString("sent %1 %2").arg(code).arg(id)); });
        QObject::connect(a, &ChatEngineCallbackQtImpl::sigError, &arrivals_,
                         [=](int code, QString name, QString desc) {
                             add(QString("error %1 [%2] [%3]").arg(code).arg(name).arg(desc));
                         });
    }
    // Besides the links made in SetUp this cuts those made inside a test, whose lambdas refer to
    // local variables that are gone by now and must not be called again.
    void TearDown() override { QObject::disconnect(adapter_, nullptr, &arrivals_, nullptr); }

    ChatEngineCallbackQtImpl* adapter_ = ChatEngineCallbackQtImpl::GetInstance();
    Arrivals arrivals_;
};

TEST_F(ChatAdapterTest, OneAdapterOnTheUserInterfaceThreadWithElevenSignals)
{
    EXPECT_EQ(ChatEngineCallbackQtImpl::GetInstance(), adapter_);
    EXPECT_EQ(adapter_->thread(), QThread::currentThread());
    EXPECT_THAT(SignalNames(adapter_),
                ElementsAre("sigLogin(int,uint)", "sigLogout(int)", "sigChannelJoin(int,QString)",
                            "sigChannelLeave(int,QString)", "sigUserJoin(QString,uint)",
                            "sigUserLeave(QString,uint)", "sigChannelUserList(int,QVariant,QVariant)",
                            "sigMessageInstanceReceive(QString,uint,QString)",
                            "sigMessageChannelReceive(QString,QString,uint,QString)",
                            "sigMessageSend(int,QString)", "sigError(int,QString,QString)"));
}

TEST_F(ChatAdapterTest, TextsRunForTheirByteCountOrToAZeroAndAreCopied)
{
    ChatEngineCallback* engine_face = adapter_;
    LogLines log;
    FromEngineThread([engine_face] {
        char buffer[64];
        // The text is longer than the count of 8 given with it, so only "lesson-9" may arrive and
        // "XYZ" must not.
        std::strcpy(buffer, "lesson-9XYZ");
        engine_face->OnChannelJoined(0, buffer, 8);  // not zero-terminated at the count
        // memcpy is needed because strcpy would stop at the zero in the middle. The count says 5,
        // but the text ends at that zero, so "ab" is expected.
        std::memcpy(buffer, "ab\0cd", 5);
        engine_face->OnChannelLeaved(1, buffer, 5);  // a zero comes first
        // Overwrites the buffer that both earlier calls pointed to while their signals are still
        // queued, so only copied texts can arrive intact.
        std::memset(buffer, 'x', sizeof(buffer));
        engine_face->OnLogin(0, 1001);
        engine_face->OnLogout(102);
        // The size counts bytes, not characters: these two characters take 6 bytes in UTF-8, and 6
        // is also what the log line shows.
        engine_face->OnUserJoined(u8"小明", std::strlen(u8"小明"), 1002);
        // A null text with a size of 4 is read as empty and not followed, while the log still
        // shows the 4 that was passed.
        engine_face->OnUserLeaved(nullptr, 4, 1003);
        engine_face->OnMessageInstanceReceive("1004", 4, 1004, "{\"code\":\"ok\"}", 13);
        engine_face->OnError(208, "login", 5, "timed out", 9);
    });
    EXPECT_TRUE(arrivals_.on_ui_thread());
    EXPECT_THAT(arrivals_.lines(),
                ElementsAre("join 0 [lesson-9]", "leave 1 [ab]", "login 0 1001", "logout 102",
                            QString::fromUtf8(u8"user+ [小明] 1002"), "user- [] 1003",
                            "p2p [1004] 1004 [{\"code\":\"ok\"}]", "error 208 [login] [timed out]"));
    EXPECT_TRUE(log.AllInfoFromChatcallback());
    // The logged sizes are those the engine gave, not the length of the text taken: "ab" is logged
    // with 5. The private message received has no line here, although its signal arrived.
    EXPECT_THAT(
        log.Lines(),
        ElementsAre(
            "ChatEngineCallbackQtImpl::OnChannelJoined() code: 0 channel_id: lesson-9 channel_id_size: 8",
            "ChatEngineCallbackQtImpl::OnChannelLeaved() code: 1 channel_id: ab channel_id_size: 5",
            "ChatEngineCallbackQtImpl::OnLogin() code: 0 uid: 1001",
            "ChatEngineCallbackQtImpl::OnLogout() code: 102",
            std::string(u8"ChatEngineCallbackQtImpl::OnUserJoined() account: 小明 account_size: 6 uid: 1002"),
            "ChatEngineCallbackQtImpl::OnUserLeaved() account:  account_size: 4 uid: 1003",
            "ChatEngineCallbackQtImpl::OnError() code: 208 name: login name_size: 5 desc: timed out "
            "desc_size: 9"));
}

TEST_F(ChatAdapterTest, AUserListBecomesTwoStringLists)
{
    ChatEngineCallback* engine_face = adapter_;
    LogLines log;
    FromEngineThread([engine_face] {
        char first[] = "1001";
        char second[] = "teacher";
        // An empty account is kept as an element of its own, so the names and the ids stay paired
        // by index. It shows as the trailing comma in "[1001,teacher,]".
        char third[] = "";
        char* accounts[] = {first, second, third};
        // 4294967295 is the largest 32-bit unsigned value; printed as a signed number it would
        // read -1.
        unsigned uids[] = {1001, 4294967295u, 0};
        engine_face->OnChannelUserList(3, accounts, uids);
        // The first list is still queued at this point and must keep "1001".
        std::strcpy(first, "9999");
        // A count of zero, a negative count and null arrays each give two empty lists. The signal
        // still goes out with the count as it was passed, so "list -2" and "list 2" both come with
        // nothing in the brackets.
        engine_face->OnChannelUserList(0, accounts, uids);
        engine_face->OnChannelUserList(-2, accounts, uids);
        engine_face->OnChannelUserList(2, nullptr, nullptr);
    });
    EXPECT_THAT(arrivals_.lines(), ElementsAre("list 3 1 1 [1001,teacher,] [1001,4294967295,0]",
                                               "list 0 1 1 [] []", "list -2 1 1 [] []", "list 2 1 1 [] []"));
    // The log has one line for the call and one more for each pair read, so the three calls
    // without pairs add one line each.
    EXPECT_THAT(log.Lines(),
                ElementsAre("ChatEngineCallbackQtImpl::OnChannelUserList() n: 3",
                            "ChatEngineCallbackQtImpl::OnChannelUserList() accounts[0]: 1001 uids[0]: 1001",
                            "ChatEngineCallbackQtImpl::OnChannelUserList() accounts[1]: teacher uids[1]: "
                            "4294967295",
                            "ChatEngineCallbackQtImpl::OnChannelUserList() accounts[2]:  uids[2]: 0",
                            "ChatEngineCallbackQtImpl::OnChannelUserList() n: 0",
                            "ChatEngineCallbackQtImpl::OnChannelUserList() n: -2",
                            "ChatEngineCallbackQtImpl::OnChannelUserList() n: 2"));
}

TEST_F(ChatAdapterTest, NotificationsWithoutSignalOnlyLogAndSendAnswersAreSignalled)
{
    ChatEngineCallback* engine_face = adapter_;
    LogLines log;
    FromEngineThread([engine_face] {
        // A success is logged only when verbose: every stroke has one.
        engine_face->OnMessageSend(0, "msg-1", 5);
        engine_face->OnMessageSend(-3, "msg-2", 5);
        // The two query results have no signal, so their log lines are the only sign of them.
        engine_face->OnChannelQueryUserNumResult(0, "lesson-9", 8, 3);
        engine_face->onQueryUserStatusResult("1001", 4, "online", 6);
    });
    // The answer to a send alone is signalled too: the lesson counts them.
    EXPECT_EQ(arrivals_.lines(), (QStringList{"sent 0 msg-1", "sent -3 msg-2"}));
    EXPECT_THAT(
        log.Lines(),
        ElementsAre("ChatEngineCallbackQtImpl::OnMessageSend() code: -3 messageID: msg-2 messageID_size: 5",
                    "ChatEngineCallbackQtImpl::OnChannelQueryUserNumResult() code: 0channel_idlesson-9 "
                    "channel_id_size: 8 num: 3",
                    "ChatEngineCallbackQtImpl::onQueryUserStatusResult() name: 1001name_size4 status: online "
                    "status_size: 6"));
}

TEST_F(ChatAdapterTest, ChannelMessagesConnectedBlockingAreHandledOneAtATimeInOrder)
{
    QStringList handled;
    // With this connection type the emitting thread sleeps until the handler has returned. It
    // works only when the emitter is on another thread than arrivals_; on the same one it would
    // deadlock.
    QObject::connect(
        adapter_, &ChatEngineCallbackQtImpl::sigMessageChannelReceive, &arrivals_,
        [&](QString channel, QString account, uint uid, QString msg) {
            EXPECT_EQ(QThread::currentThread(), arrivals_.thread());
            handled << QString("%1 %2 %3 %4").arg(channel, account).arg(uid).arg(msg);
        },
        Qt::BlockingQueuedConnection);
    ChatEngineCallback* engine_face = adapter_;
    // Filled on the engine thread with the number of messages handled by the time each call
    // returned. The values 1, 2, 3 show that no call came back before its own message was handled.
    std::vector<int> handled_after_each;
    std::atomic<bool> done{false};
    std::thread engine([&] {
        char msg[16];
        for (int i = 0; i < 3; ++i) {
            // "piece-0TAIL" is passed with a length of 7, so "piece-0" is what must arrive.
            std::snprintf(msg, sizeof(msg), "piece-%dTAIL", i);
            engine_face->OnMessageChannelReceive("lesson-9", 8, "1001", 4, 1001, msg, 7);
            std::strcpy(msg, "gone");
            // The engine's thread waited until the message was handled.
            handled_after_each.push_back(handled.size());
        }
        done = true;
    });
    // This thread has to run events until the engine is done, because each call waits for a
    // handler on this thread. Joining first would leave both threads waiting for each other.
    ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
    engine.join();
    EXPECT_THAT(handled_after_each, ElementsAre(1, 2, 3));
    EXPECT_THAT(handled, ElementsAre("lesson-9 1001 1001 piece-0", "lesson-9 1001 1001 piece-1",
                                     "lesson-9 1001 1001 piece-2"));
}

// Channel messages queued for the user-interface thread are bounded: past
// the bound the engine's thread waits until that thread takes some; one
// that takes none for a while is not waited for (ending the engine waits
// for the engine's thread), and the bound holds again once it takes one.
TEST_F(ChatAdapterTest, QueuedChannelMessagesAreBoundedAndAStuckWindowIsNotWaitedFor)
{
    constexpr int kBound = 5;
    // Sets the limit on the shared adapter, so the last line of the test has to put the default
    // back for the tests that follow.
    adapter_->SetMaxPostedMessages(kBound);
    QStringList handled;
    // With the default connection type the engine's messages are queued, so they pile up while
    // this thread runs no events.
    QObject::connect(adapter_, &ChatEngineCallbackQtImpl::sigMessageChannelReceive, &arrivals_,
                     [&](QString, QString, uint, QString msg) { handled << msg; });
    ChatEngineCallback* engine_face = adapter_;
    std::atomic<int> emitted{0};
    std::atomic<bool> go_on{false};
    std::thread engine([&] {
        char msg[16];
        for (int i = 0; i < 12; ++i) {
            // Holds the engine back after ten messages until go_on is set, so that the count of
            // ten checked further down cannot move on by itself.
            if (i == 2 * kBound)
                while (!go_on)
                    std::this_thread::yield();
            std::snprintf(msg, sizeof(msg), "m%d", i);
            engine_face->OnMessageChannelReceive("lesson-9", 8, "1001", 4, 1001, msg, std::strlen(msg));
            // Counted only after the call has returned, so a message whose call is being held back
            // is not included.
            ++emitted;
        }
    });
    // This thread takes nothing for a moment (no events run here): the
    // engine stops at the bound.
    const auto start = std::chrono::steady_clock::now();
    // Sleeps instead of using WaitUntil, which would run events and so take messages out of the
    // queue. The limit of five seconds ends the loop if the engine never gets to the bound.
    while (emitted.load() < kBound && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A quarter of the stall wait is long enough for an unbounded engine to run ahead, but too
    // short for the sixth call to give up waiting. The count must therefore still be five.
    std::this_thread::sleep_for(ChatEngineCallbackQtImpl::kStallWait / 4);
    EXPECT_EQ(emitted.load(), kBound);
    EXPECT_EQ(adapter_->PostedMessages(), kBound);
    // Still nothing taken: no longer held back.
    std::this_thread::sleep_for(ChatEngineCallbackQtImpl::kStallWait * 2);
    // The held call gave up and the next ones followed, up to the pause at ten. Five further calls
    // fitted into little more than two stall waits, so the wait is not served again for each
    // message.
    EXPECT_EQ(emitted.load(), 2 * kBound) << "a window that takes nothing was waited for";
    // Taken: everything arrives, in order.
    ASSERT_TRUE(WaitUntil([&] { return handled.size() == 2 * kBound; }));
    // The queued messages have been handled by now, so the engine may send the last two, m10 and
    // m11, which this thread takes as they come.
    go_on = true;
    ASSERT_TRUE(WaitUntil([&] { return handled.size() == 12; }));
    engine.join();
    QStringList expected;
    for (int i = 0; i < 12; ++i)
        expected << QString("m%1").arg(i);
    // All twelve are there in order: going past the bound neither dropped a message nor let one
    // overtake another.
    EXPECT_EQ(handled, expected);
    // The count of posted messages has to fall back to zero once all are handled; a remainder
    // would use up part of the bound for later messages.
    EXPECT_TRUE(WaitUntil([&] { return adapter_->PostedMessages() == 0; }));
    adapter_->SetMaxPostedMessages(ChatEngineCallbackQtImpl::kDefaultMaxPostedMessages);
}

}  // namespace
}  // namespace velqo
