// The receiving side: filters, dispatch, reassembly per sender, the rules
// for privileged codes, what peers' numbers and ids may do, and the board
// recording.
#include "mirolan/classroom/protocol/prase_msg_manager.h"

#include "mirolan/classroom/protocol/classroom_time.h"
#include "mirolan/classroom/wire/message_pieces.h"
#include "mirolan/classroom/protocol/notify_msg_manager.h"
#include "mirolan/classroom/wire/peer_rules.h"
#include "mirolan/constants/message_codes.h"
#include "tests/mirolan/classroom/classroom_wire_support.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace velqo {
namespace {

using test::kLessonChannel;

// The technical-support member some cases add to the roster.
constexpr uint32_t kSupport = 500;

// Builds the full text of a message as it arrives from the channel. Most cases leave the scaling
// field empty.
std::string Envelope(const std::string& code, const std::string& payload, const std::string& scaling = "")
{
    return WriteEnvelope({code, payload, scaling});
}

// Writes a payload object as text. Chat tests also compare signals with this output, so its
// formatting is part of what they expect.
std::string Object(const QJsonObject& object)
{
    return PayloadText(object);
}

// A page's strokes as a peer sends them: one pen stroke.
QString OneStrokeDrawData()
{
    return QStringLiteral(
        "[\"{\\\"points\\\": \\\"100,100,1|200,200,2|\\\", \\\"drawMode\\\": \\\"01\\\", "
        "\\\"lineWidth\\\": 2, \\\"color\\\": \\\"(1,2,3)\\\"}\"]");
}

// Every signal of the parser as one line.
class SignalLog {
public:
    // The lambdas hold this object's address, so it must not move or go away while the parser can
    // still emit. They are connected without a receiver, which makes Qt call them directly during
    // the emit: lines appear in order of emission and are there as soon as a delivery returns.
    explicit SignalLog(PraseMsgManager* parser)
    {
        auto add = [this](QString line) { lines << line; };
        QObject::connect(parser, &PraseMsgManager::SigOtherDraw, [=] { add("draw"); });
        QObject::connect(parser, &PraseMsgManager::SigChatMessage,
                         [=](QString uid, QString msg) { add("chat " + uid + " " + msg); });
        QObject::connect(parser, &PraseMsgManager::SigClearAllDraw, [=] { add("clear"); });
        QObject::connect(parser, &PraseMsgManager::SigMasterChanged,
                         [=](uint uid) { add("master-changed " + QString::number(uid)); });
        QObject::connect(parser, &PraseMsgManager::SigCurrentMaster,
                         [=](uint uid) { add("current-master " + QString::number(uid)); });
        QObject::connect(parser, &PraseMsgManager::SigFilterHook, [=](uint sender, bool lock) {
            add("filter-hook " + QString::number(sender) + (lock ? " on" : " off"));
        });
        QObject::connect(parser, &PraseMsgManager::SigRequestBeSpeaker,
                         [=](QString uid) { add("request " + uid); });
        QObject::connect(parser, &PraseMsgManager::SigRequestSpeakerRet,
                         [=](bool yes, QString msg) { add(QString(yes ? "accept " : "refuse ") + msg); });
        QObject::connect(parser, &PraseMsgManager::SigShowLoading,
                         [=](bool show) { add(show ? "loading on" : "loading off"); });
        QObject::connect(parser, &PraseMsgManager::SigDrawAuth,
                         [=](bool allow) { add(allow ? "draw-auth on" : "draw-auth off"); });
        QObject::connect(parser, &PraseMsgManager::SigWhiteBoardShown,
                         [=](int page) { add("white-board " + QString::number(page)); });
        // The third argument is left out of the line, so no test here checks it.
        QObject::connect(parser, &PraseMsgManager::SigPreLoadCoursewareImage, [=](QString id, int page, int) {
            add("preload " + id + " " + QString::number(page));
        });
        QObject::connect(parser, &PraseMsgManager::SigRemoveCourseware,
                         [=](QString id) { add("remove-courseware " + id); });
        QObject::connect(parser, &PraseMsgManager::SigRemoveWhiteboard,
                         [=](int page) { add("remove-whiteboard " + QString::number(page)); });
        QObject::connect(parser, &PraseMsgManager::SigWheelEvent,
                         [=](float percent) { add("wheel " + QString::number(percent)); });
        QObject::connect(parser, &PraseMsgManager::SigGetSystemInfo,
                         [=](QString json) { add("get-system " + json); });
        QObject::connect(parser, &PraseMsgManager::SigGetDeviceInfo,
                         [=](QString json) { add("get-device " + json); });
        QObject::connect(parser, &PraseMsgManager::SigSystemInfo,
                         [=](QString json) { add("system " + json); });
        QObject::connect(parser, &PraseMsgManager::SigDeviceInfo,
                         [=](QString json) { add("device " + json); });
        QObject::connect(parser, &PraseMsgManager::SigFinishClass,
                         [=](uint sender) { add("finish-class " + QString::number(sender)); });
    }
    // Hands over the lines and empties the log, so each call covers what was emitted since the
    // previous one. Checking the whole list also catches signals nobody expected.
    QStringList Take()
    {
        QStringList taken = lines;
        lines.clear();
        return taken;
    }
    QStringList lines;
};

// Fixture for the receiving side. Start sets up the lesson, the model and a new parser, Deliver
// plays a peer's message into it, and the results are read from log_, requests_, model_ and the
// CoursewaresManager singleton. Start is called by each test instead of SetUp because the own uid
// and role differ, and some tests call it again to change sides.
class PraseMsgManagerTest : public ::testing::Test {
protected:
    // own_uid's lesson on kLessonChannel, as role.
    void Start(uint32_t own_uid, int role, const std::string& course = "course-41")
    {
        test::EnterLesson(own_uid, role, course);
        ClassRoomModuleInfo info;
        UserManager::GetInstance()->GetClassRoomModuleInfo(info);
        model_.SetClassroomInfo(info);
        test::FillRoster(model_);
        model_.SetRole(role);
        // Reading now_ at each call lets a test move the time after Start.
        model_.SetClock([this] { return now_; });
        model_.SetBoardSize(1000, 750);
        test::OpenWhiteBoard();
        // Made after the whiteboard is opened, because the parser remembers the entry that was on
        // the board at its creation; the test of the undispatched readers depends on that.
        parser_ = std::make_unique<PraseMsgManager>();
        parser_->SetModel(&model_);
        // Asking for a courseware's image list is only noted here and never answered, so a
        // requested courseware does not become open by itself.
        parser_->SetImageListRequest(
            [this](const std::string& id) { requests_ << QString::fromStdString(id); });
        // Replaced after the parser: on a second Start the old parser is gone before the log its
        // signals write to.
        log_ = std::make_unique<SignalLog>(parser_.get());
    }

    void Deliver(uint32_t sender, const std::string& text, const std::string& channel = kLessonChannel)
    {
        // The account text and the numeric uid normally agree. A test that needs them to differ
        // calls PraseMessage itself.
        parser_->PraseMessage(QString::fromStdString(channel), QString::number(sender), sender,
                              QString::fromStdString(text));
    }

    // A long message sent by sender through the real sending side, handed
    // over piece by piece in the given order (all when empty).
    std::vector<std::string> PiecesOf(const std::string& code, const std::string& payload)
    {
        // Only builds the texts; delivering them, and in what order, is up to the caller. The
        // engine is local, so nothing sent here mixes with another call. A message short enough to
        // go whole comes back as a single text.
        test::SentMessages engine;
        NotifyMsgManager notifier(&engine);
        notifier.Send(code, payload, "");
        return engine.Texts();
    }

    int64_t now_ = 50000;
    ClassroomModel model_;
    std::unique_ptr<PraseMsgManager> parser_;
    std::unique_ptr<SignalLog> log_;
    QStringList requests_;
};

// Runs one message per row against a single parser, as a student with uid 200, and compares the
// complete list of signals. An empty list means the message is ignored or works without a signal.
TEST_F(PraseMsgManagerTest, DispatchTable)
{
    Start(200, kRoleStudent);
    QJsonObject lock{{"filterhook", true}};
    QJsonObject speaker{{"uid", "100"}, {"role", "0"}, {"time", 5}};
    // Technical support asks for the student's information.
    model_.AddUser(kSupport, "support", kRoleTechnicalSupport);
    // The sender comes last and defaults to the teacher, 100, so a row names one only when the
    // right to send is the point.
    struct Case {
        std::string code;
        std::string payload;
        QStringList signals_seen;
        uint32_t sender = 100;
    };
    // For the scroll code the signal is pos divided by max: 50 / 200 gives 0.25. With max 0
    // nothing is emitted, even when pos is 0 too, so no division by zero reaches the view. Codes
    // such as the board size expect no signal at all.
    const Case cases[] = {
        {CODE_CLEAR_DRAW, Object({{"time", 1}}), {"clear"}},
        {CODE_GRANT_DRAW, "", {"draw-auth on"}},
        {CODE_REVOKE_DRAW, "", {"draw-auth off"}},
        {CODE_SPEAKER_REQUEST, "100", {"request 100"}},
        // A request names its sender.
        {CODE_SPEAKER_REQUEST, "300", {}},
        {CODE_SPEAKER_ACCEPT, "yes", {"accept yes"}},
        {CODE_SPEAKER_REFUSE, "no", {"refuse no"}},
        {CODE_LOCK_SCREEN, Object(lock), {"filter-hook 100 on"}},
        {CODE_LOCK_SCREEN, "not json", {}},
        {CODE_CURRENT_SPEAKER, Object(speaker), {"current-master 100"}},
        {CODE_SPEAKER_CHANGED, Object(speaker), {"master-changed 100"}},
        {CODE_SCROLL, Object({{"pos", 50}, {"max", 200}}), {"wheel 0.25"}},
        {CODE_SCROLL, Object({{"pos", 50}, {"max", 0}}), {}},
        {CODE_SCROLL, Object({{"pos", 0}, {"max", 0}}), {}},
        {CODE_SCROLL, Object({{"pos", "x"}}), {}},
        {CODE_GET_SYSTEM_INFO, "{\"userid\":\"200\"}", {"get-system {\"userid\":\"200\"}"}, kSupport},
        {CODE_GET_DEVICE_INFO, "{\"userid\":\"200\"}", {"get-device {\"userid\":\"200\"}"}, kSupport},
        {CODE_DEVICE_INFO, "{\"userid\": \"200\"}", {"device {\"userid\": \"200\"}"}, kSupport},
        {CODE_DEVICE_INFO, "{\"userid\": \"200\"}", {}},
        {CODE_BOARD_SIZE, "", {}},
        {CODE_13, "x", {}},
        {CODE_START_COURSE, Object({{"data", "start-course"}}), {}},
        // The lesson ends by the teacher's word alone.
        {CODE_FINISH_CLASS, Object({{"time", 1}}), {"finish-class 100"}},
        {CODE_FINISH_CLASS, Object({{"time", 1}}), {}, kSupport},
        {CODE_FINISH_CLASS, Object({{"time", 1}}), {}, 300},
        {CODE_FINISH_CLASS, Object({{"time", 1}}), {}, 600},
        {CODE_FINISH_CLASS, Object({{"time", 1}}), {}, 999},
        {"", "", {}},
        {"unknown", "", {}},
    };
    for (const Case& c : cases) {
        Deliver(c.sender, Envelope(c.code, c.payload));
        EXPECT_EQ(log_->Take(), c.signals_seen) << c.code << " " << c.payload;
    }
    // And by the member whose finish request this side agreed to, while
    // the agreement lasts.
    const std::string finish = Envelope(CODE_FINISH_CLASS, Object({{"time", 1}}));
    // Uid 300 was refused in the table above. With the agreement set its finish passes, while
    // support, sent just before it, still adds nothing to the list.
    model_.SetFinishAgreedUid(300);
    Deliver(kSupport, finish);
    Deliver(300, finish);
    EXPECT_EQ(log_->Take(), QStringList{"finish-class 300"});
    // Zero means no agreement, so the very same message from 300 is ignored again.
    model_.SetFinishAgreedUid(0);
    Deliver(300, finish);
    EXPECT_TRUE(log_->Take().isEmpty());
}

TEST_F(PraseMsgManagerTest, OwnMessagesAndOtherChannelsAreNotActedOn)
{
    // The grant is used here because it acts when it comes from the teacher on the lesson channel,
    // as the dispatch table shows; silence is then due to the sender or the channel.
    Start(200, kRoleStudent);
    Deliver(200, Envelope(CODE_GRANT_DRAW, ""));
    Deliver(100, Envelope(CODE_GRANT_DRAW, ""), "another-channel");
    EXPECT_TRUE(log_->Take().isEmpty());
    // Chat is shown apart: from another channel too, never one's own.
    const std::string hello = Object({{"msg", "hello"}, {"role", 0}});
    const std::string again = Object({{"msg", "again"}, {"role", 0}});
    Deliver(100, Envelope(CODE_IM, hello), "another-channel");
    Deliver(200, Envelope(CODE_IM, Object({{"msg", "mine"}, {"role", 1}})));
    Deliver(100, Envelope(CODE_IM, again));
    // The line sent under the own uid is absent. The texts come through unchanged because the role
    // 0 they claim is also the roster's role for uid 100.
    EXPECT_EQ(log_->Take(), (QStringList{"chat 100 " + QString::fromStdString(hello),
                                         "chat 100 " + QString::fromStdString(again)}));
    // Not an envelope, or an account that is no uid.
    Deliver(100, "{\"methodtype\":");
    // An account that is not a number arrives with uid 0, and even a well-formed grant from it
    // does nothing.
    parser_->PraseMessage(QString::fromStdString(kLessonChannel), "bot", 0,
                          QString::fromStdString(Envelope(CODE_GRANT_DRAW, "")));
    EXPECT_TRUE(log_->Take().isEmpty());
}

// The lock comes from the teacher or staff; the questions for a member's
// system and devices, and a choice of its devices, from technical support
// only (never the class monitor or the course adviser).
TEST_F(PraseMsgManagerTest, PrivilegedCodesNeedATeacherOrStaffSender)
{
    // A staff role that is nonetheless refused both the questions and the choice of devices.
    constexpr uint32_t kAdviser = 400;
    Start(100, kRoleTeacher);
    model_.AddUser(kSupport, "support", kRoleTechnicalSupport);
    model_.AddUser(kAdviser, "adviser", kRoleCourseAdviser);
    const std::string ask_system = Envelope(CODE_GET_SYSTEM_INFO, "{\"userid\":\"100\"}");
    const std::string lock = Envelope(CODE_LOCK_SCREEN, Object({{"filterhook", true}}));
    const std::string ask = Envelope(CODE_GET_DEVICE_INFO, "{\"userid\":\"100\"}");
    // The same code for two targets: acted on when it names this client's uid, 100, and ignored
    // when it names 200, although support is the sender both times.
    const std::string choice_for_me = Envelope(CODE_DEVICE_INFO, Object({{"userid", "100"}}));
    const std::string choice_for_other = Envelope(CODE_DEVICE_INFO, Object({{"userid", "200"}}));
    struct Case {
        uint32_t sender;
        std::string text;
        bool acted;
    };
    // Uid 300 may lock the screen but may not ask about system or devices, so the two rights are
    // separate and a single staff check would not do. The student 200, the parent 600 and 999, who
    // is not on the roster, are refused whatever they send.
    const Case cases[] = {
        {300, lock, true},
        {200, lock, false},
        {600, lock, false},
        {999, lock, false},
        {kSupport, ask, true},
        {kSupport, ask_system, true},
        {300, ask, false},
        {300, ask_system, false},
        {200, ask, false},
        {200, ask_system, false},
        {600, ask, false},
        {999, ask_system, false},
        {kSupport, choice_for_me, true},
        {kSupport, choice_for_other, false},
        {300, choice_for_me, false},
        {kAdviser, choice_for_me, false},
        {200, choice_for_me, false},
        {kSupport, Envelope(CODE_DEVICE_INFO, "not json"), false},
        {kAdviser, ask, false},
        {kAdviser, ask_system, false},
    };
    for (const Case& c : cases) {
        Deliver(c.sender, c.text);
        // Counts the signals without looking at which one came; the dispatch table checks their
        // names.
        EXPECT_EQ(log_->Take().size(), c.acted ? 1 : 0) << c.sender << " " << c.text;
    }
}

// The answers to the device questions ("102" the system, "103" the
// devices) describe the sender's own computer: only a technical-support
// client takes them, from the member it asked describing itself, and none
// too large.
TEST_F(PraseMsgManagerTest, OnlyTechnicalSupportTakesAMembersOwnAnswers)
{
    // The padding alone uses up the whole limit, so the JSON around it takes the answer over.
    const std::string padding(kMaxDeviceAnswerBytes, ' ');
    struct Case {
        int own_role;
        std::string code;
        QJsonObject payload;
        bool taken;
    };
    const QJsonObject students_own{{"userid", "200"}};
    const QJsonObject someone_elses{{"userid", "100"}};
    const QJsonObject oversized{{"userid", "200"}, {"os", QString::fromStdString(padding)}};
    const Case cases[] = {
        {kRoleTechnicalSupport, CODE_DEVICE_INFO, students_own, true},
        {kRoleTechnicalSupport, CODE_SYSTEM_INFO, students_own, true},
        {kRoleTechnicalSupport, CODE_DEVICE_INFO, someone_elses, false},
        {kRoleTechnicalSupport, CODE_SYSTEM_INFO, someone_elses, false},
        {kRoleTechnicalSupport, CODE_SYSTEM_INFO, oversized, false},
        {kRoleTechnicalSupport, CODE_DEVICE_INFO, oversized, false},
        {kRoleClassMonitor, CODE_SYSTEM_INFO, students_own, false},
        {kRoleHeadTeacher, CODE_DEVICE_INFO, students_own, false},
        // A teacher's client takes a "103" only as a choice that names it.
        {kRoleTeacher, CODE_DEVICE_INFO, students_own, false},
        {kRoleTeacher, CODE_SYSTEM_INFO, students_own, false},
    };
    // Each row starts again because the own role decides what is accepted, and a new parser and
    // log keep the rows apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + " for role " + std::to_string(c.own_role));
        Start(kSupport, c.own_role);
        // An answer counts only while its sender is the member asked, so without this the accepted
        // rows would fail as well.
        model_.SetAskedUid(200);
        Deliver(200, Envelope(c.code, Object(c.payload)));
        EXPECT_EQ(log_->Take().size(), c.taken ? 1 : 0);
    }
    // The last row left a teacher's client behind, which takes no answers at all. Starting again
    // as support makes the bad payload the reason for the silence below.
    Start(kSupport, kRoleTechnicalSupport);
    model_.SetAskedUid(200);
    Deliver(200, Envelope(CODE_SYSTEM_INFO, "not json"));
    EXPECT_TRUE(log_->Take().isEmpty());
    // A member that was not asked (or no longer is) describing itself.
    for (const std::string& code : {CODE_SYSTEM_INFO, CODE_DEVICE_INFO})
        Deliver(300, Envelope(code, Object({{"userid", "300"}})));
    EXPECT_TRUE(log_->Take().isEmpty());
    // Asking 300 replaces 200 as the member asked. The two answers that follow therefore give one
    // signal: the one from 200 is now dropped and the one from 300 is taken.
    model_.SetAskedUid(300);
    Deliver(200, Envelope(CODE_DEVICE_INFO, Object(students_own)));
    Deliver(300, Envelope(CODE_DEVICE_INFO, Object({{"userid", "300"}})));
    EXPECT_EQ(log_->Take().size(), 1);
}

// Rights are checked on the joined message, against the uid that delivered the pieces. The same
// texts act when the teacher sends them and do nothing from a parent.
TEST_F(PraseMsgManagerTest, AJoinedMessageIsJudgedByItsRealSender)
{
    Start(200, kRoleStudent);
    // The 20000 letters of padding push the envelope over the 16384 bytes that still go whole, so
    // it has to be split.
    QJsonObject lock{{"filterhook", true}, {"pad", QString(20000, QLatin1Char('p'))}};
    const auto pieces = PiecesOf(CODE_LOCK_SCREEN, Object(lock));
    // If it went out in one text, the test would pass without any joining.
    ASSERT_GT(pieces.size(), 1u);
    for (const std::string& piece : pieces)
        Deliver(100, piece);
    EXPECT_EQ(log_->Take(), QStringList{"filter-hook 100 on"});
    // The same pieces from a parent do nothing.
    for (const std::string& piece : pieces)
        Deliver(600, piece);
    EXPECT_TRUE(log_->Take().isEmpty());
    // Neither message leaves pieces behind: the refused one frees its storage after joining, just
    // like the accepted one.
    EXPECT_EQ(parser_->Reassembler().PendingMessages(), 0u);
}

TEST_F(PraseMsgManagerTest, ALongChineseChatLineArrivesInPiecesAndIsShownOnce)
{
    Start(200, kRoleStudent);
    QString line;
    // Measured in UTF-8 bytes, as message sizes are, not in characters. The sentence has 11
    // characters of 3 bytes each, so 621 passes give 20493 bytes.
    while (line.toUtf8().size() < 20 * 1024)
        line += QStringLiteral("上课了，请打开第三页。");
    QJsonObject chat{{"msg", line}, {"role", 0}, {"time", 1700000000}};
    const std::string payload = Object(chat);
    auto pieces = PiecesOf(CODE_IM, payload);
    // 20480 bytes would fill four pieces of 5120, so anything longer needs at least five. The
    // reordering below also relies on index 3 being there.
    ASSERT_GE(pieces.size(), 5u);
    // Out of order and with a repeat.
    std::swap(pieces[0], pieces[2]);
    // With five pieces the serials run 2, 1, 0, 3, 4 after the swap. Inserting a copy of 3 makes
    // it 2, 3, 1, 0, 3, 4, so the second 3 arrives as a duplicate while the message is still
    // incomplete.
    pieces.insert(pieces.begin() + 1, pieces[3]);
    for (const std::string& piece : pieces)
        Deliver(100, piece);
    const QStringList seen = log_->Take();
    // A single line shows that the repeated piece neither damaged the text nor caused a second
    // message.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0], "chat 100 " + QString::fromStdString(payload));
}

TEST_F(PraseMsgManagerTest, ReceivedStrokesFollowTheBoardAndItsScale)
{
    Start(200, kRoleStudent);
    // The peer's board is 1000 by 750 and this one 800 by 600, so received points are multiplied
    // by 0.8: 500,375 becomes 400,300 and 100,75 becomes 80,60.
    model_.SetBoardSize(800, 600);
    QJsonObject stroke{{"points", "500,375,5|100,75,40|"},
                       {"drawMode", "01"},
                       {"color", "(255,0,0)"},
                       {"lineWidth", 5},
                       {"boardWidth", 1000},
                       {"boardHeight", 750},
                       {"courseId", "whiteboard"},
                       {"page", 0}};
    Deliver(100, Envelope(CODE_DRAW, Object(stroke)));
    EXPECT_EQ(log_->Take(), QStringList{"draw"});
    EXPECT_FLOAT_EQ(model_.GetScaleX(), 0.8f);
    CoursewareDataManager* board = CoursewaresManager::GetInstance()->GetCurrent();
    // Asserted, as the next check goes through both pointers.
    ASSERT_TRUE(board && board->GetLastReceivedStroke());
    EXPECT_EQ(board->GetLastReceivedStroke()->GetPoints(), (std::vector<QPoint>{{400, 300}, {80, 60}}));

    // A stroke for a courseware page not shown (one sent again after its
    // member came back) is kept with its page, not drawn on the one shown.
    test::OpenCourseware("cw-7", 3);
    // The courseware is put on the board at its first page, so the stroke for page 2 belongs to
    // the right courseware but to a page that is not shown.
    CoursewaresManager::GetInstance()->SetCurrentById("cw-7");
    stroke["courseId"] = "cw-7";
    stroke["page"] = 2;
    Deliver(100, Envelope(CODE_DRAW, Object(stroke)));
    EXPECT_TRUE(log_->Take().isEmpty());
    // The last received stroke is what the view would draw, so it must stay unset although the
    // stroke is stored under page 2.
    EXPECT_FALSE(CoursewaresManager::GetInstance()->GetCurrent()->GetLastReceivedStroke());
    EXPECT_EQ(CoursewaresManager::GetInstance()->GetCurrent()->GetPageStrokes(2).size(), 1u);

    // A board size of 0 keeps the factors; an empty points text does nothing.
    CoursewaresManager::GetInstance()->SetCurrentById("whiteboard");
    // A width of 0 would make the factor 800 / 0. The factor learned earlier is used instead, and
    // the stroke is still drawn.
    stroke["boardWidth"] = 0;
    stroke["courseId"] = "whiteboard";
    stroke["page"] = 0;
    Deliver(100, Envelope(CODE_DRAW, Object(stroke)));
    EXPECT_FLOAT_EQ(model_.GetScaleX(), 0.8f);
    stroke["points"] = "";
    Deliver(100, Envelope(CODE_DRAW, Object(stroke)));
    // One line for two messages: the stroke with width 0 was drawn and the one with empty points
    // was not.
    EXPECT_EQ(log_->Take(), QStringList{"draw"});
}

TEST_F(PraseMsgManagerTest, CoursewareIdsFromPeersAreChecked)
{
    Start(200, kRoleStudent);
    // Each id goes in by both routes that can open a courseware, the open message and the board
    // state. Path separators, dots leading upwards and spaces must stop it before an image list is
    // requested.
    for (const char* id : {"../../etc", "a/b", "cw 1", "x\\y"}) {
        Deliver(100, Envelope(CODE_OPEN_DOC, id));
        Deliver(100, Envelope(CODE_BOARD_SYNC,
                              Object({{"boardId", "board0"}, {"coursewareId", id}, {"version", "2.0"}})));
    }
    EXPECT_TRUE(requests_.isEmpty());
    // The refused board states do not even give the "loading off" that an accepted one gives.
    EXPECT_TRUE(log_->Take().isEmpty());
    Deliver(100, Envelope(CODE_OPEN_DOC, "cw-9f2"));
    EXPECT_EQ(requests_, QStringList{"cw-9f2"});
    // The same open message with a well-formed id asks for the images once and preloads page 0, so
    // the silence above was due to the ids.
    EXPECT_EQ(log_->Take(), QStringList{"preload cw-9f2 0"});
}

TEST_F(PraseMsgManagerTest, BoardStatesAndPagesLoadThePeersStrokes)
{
    Start(200, kRoleStudent);
    model_.SetBoardSize(800, 600);
    // The whiteboard is opened again at 800 by 600 so that it matches the size just given to the
    // model.
    test::OpenWhiteBoard(800, 600);
    const QString draw_data = OneStrokeDrawData();
    // In the board state the sizes and the page number are strings, while the page message further
    // down has them as numbers; both forms must be read.
    QJsonObject state{{"version", "2.0"},     {"boardId", "board1"}, {"boardWidth", "1000"},
                      {"boardHeight", "750"}, {"pageNum", "1"},      {"drawData", draw_data}};
    Deliver(100, Envelope(CODE_BOARD_SYNC, Object(state)));
    EXPECT_EQ(log_->Take(), (QStringList{"loading off", "white-board 1"}));
    CoursewareDataManager* board = CoursewaresManager::GetInstance()->GetCurrent();
    ASSERT_TRUE(board);
    EXPECT_EQ(board->GetCurrentPage(), 1);
    EXPECT_FLOAT_EQ(model_.GetScaleX(), 0.8f);
    const auto strokes = board->GetPageStrokes(1);
    ASSERT_EQ(strokes.size(), 1u);
    // The factor is 800 / 1000 = 0.8, so 100 becomes 80 and 200 becomes 160: strokes loaded with a
    // page are scaled like live ones.
    EXPECT_EQ(strokes[0]->GetPoints(), (std::vector<QPoint>{{80, 80}, {160, 160}}));
    // The whiteboard has no page images, so no image list is asked for.
    EXPECT_TRUE(requests_.isEmpty());

    // A page message shows the page with its strokes; one without strokes
    // takes none away.
    QJsonObject page{{"courseId", "whiteboard"},
                     {"pageNum", 2},
                     {"boardWidth", 1000},
                     {"boardHeight", 750},
                     {"drawData", "[\n]\n"}};
    Deliver(100, Envelope(CODE_PAGE_TURN, Object(page)));
    EXPECT_EQ(log_->Take(), (QStringList{"white-board 2", "preload whiteboard 2"}));
    EXPECT_EQ(board->GetCurrentPage(), 2);
    // Turns back to page 1 with the same empty drawData. The stroke loaded there by the board
    // state must still be there.
    page["pageNum"] = 1;
    Deliver(100, Envelope(CODE_PAGE_TURN, Object(page)));
    EXPECT_EQ(board->GetPageStrokes(1).size(), 1u);
    // Pages outside the board are refused by the board.
    page["pageNum"] = 99;
    Deliver(100, Envelope(CODE_PAGE_TURN, Object(page)));
    // Page 99 is refused, so the board stays on page 1, the last valid page it was sent.
    EXPECT_EQ(board->GetCurrentPage(), 1);
}

// After an outage the speaker's board state lacks the stroke this side
// drew meanwhile: the state adds the speaker's strokes and keeps it, on
// the page shown and on another one, and a state repeated adds nothing.
TEST_F(PraseMsgManagerTest, ABoardStateNeverTakesAwayAStrokeTheSenderLacked)
{
    Start(200, kRoleStudent);
    test::OpenCourseware("cw-m", 3);
    CoursewaresManager* boards = CoursewaresManager::GetInstance();
    // The horizontal position sets the own strokes apart from each other and from the teacher's,
    // which starts at 100. Repeats have to be recognised without mistaking one stroke for another.
    auto own_stroke = [](int x) {
        auto stroke = std::make_shared<PaintStroke>();
        stroke->context.draw_mode = CODE_DRAW;
        stroke->context.pen = QPen(QColor(1, 2, 3), 2);
        stroke->points = {QPoint(x, 100), QPoint(x + 100, 200)};
        return stroke;
    };
    const auto own_shown = own_stroke(300);
    const auto own_other = own_stroke(500);
    boards->AddPageStroke("whiteboard", 0, own_shown);
    boards->AddPageStroke("cw-m", 2, own_other);
    // The same stroke is used in both messages. The sizes they carry equal this board's 1000 by
    // 750, so the points are not scaled.
    const QString teachers = QStringLiteral(
        "[\"{\\\"points\\\": \\\"100,100,1|200,200,2|\\\", \\\"drawMode\\\": \\\"01\\\", "
        "\\\"lineWidth\\\": 2, \\\"color\\\": \\\"(1,2,3)\\\"}\"]");
    const std::string state = Envelope(CODE_BOARD_SYNC, Object({{"version", "2.0"},
                                                                {"boardId", "board1"},
                                                                {"boardWidth", "1000"},
                                                                {"boardHeight", "750"},
                                                                {"pageNum", "0"},
                                                                {"drawData", teachers}}));
    const std::string page = Envelope(CODE_PAGE_TURN, Object({{"courseId", "cw-m"},
                                                              {"pageNum", 2},
                                                              {"boardWidth", 1000},
                                                              {"boardHeight", 750},
                                                              {"drawData", teachers}}));
    // The first round adds the teacher's stroke to each page, going from one to two. The second
    // sends identical messages and must leave it at two.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The page message comes first so that the board state, which shows the whiteboard,
        // decides what is on the board at the end.
        Deliver(100, page);
        Deliver(100, state);
        const auto shown = boards->Find("whiteboard")->GetPageStrokes(0);
        ASSERT_EQ(shown.size(), 2u) << "the own stroke and the teacher's, each once";
        // Compares shared pointers, so the own stroke must be the very same object and still
        // first, not an equal copy read back from the message.
        EXPECT_EQ(shown[0], own_shown);
        const auto other = boards->Find("cw-m")->GetPageStrokes(2);
        ASSERT_EQ(other.size(), 2u);
        EXPECT_EQ(other[0], own_other);
    }
    // The courseware page was loaded along the way, but the last message put the whiteboard on the
    // board.
    EXPECT_EQ(boards->GetCurrent()->GetId(), "whiteboard");
}

// A clear sent in the same moment as the next board or page is a board
// move: the page left keeps its strokes. A clear alone, or one followed
// later, empties the page.
TEST_F(PraseMsgManagerTest, AClearThatMovesTheBoardKeepsThePageLeft)
{
    Start(200, kRoleStudent);
    CoursewaresManager* boards = CoursewaresManager::GetInstance();
    // What the presenter does with a clear.
    QObject::connect(parser_.get(), &PraseMsgManager::SigClearAllDraw, [boards] {
        // The parser only announces the clear; this handler removes the strokes, directly during
        // the delivery. When the next board arrives the page is already empty, so a page that
        // counts as kept has had its strokes put back. There may be no current entry, hence the
        // check.
        if (CoursewareDataManager* current = boards->GetCurrent())
            current->ClearCurrentPageStrokes();
    });
    const auto stroke = std::make_shared<PaintStroke>();
    stroke->context.draw_mode = CODE_DRAW;
    stroke->points = {QPoint(10, 10), QPoint(90, 90)};
    // The time in the payload decides whether two messages belong to the same moment. The test
    // clock is not moved, so the outcome must follow from these values.
    const auto clear_at = [](int time) { return Envelope(CODE_CLEAR_DRAW, Object({{"time", time}})); };
    const auto page_at = [](int page, int time) {
        return Envelope(CODE_BOARD_SYNC, Object({{"version", "2.0"},
                                                 {"boardId", "board1"},
                                                 {"pageNum", QString::number(page)},
                                                 {"time", time},
                                                 {"drawData", "[]"}}));
    };
    struct Step {
        const char* what;
        std::vector<std::string> messages;
        bool kept;
    };
    // 5000 and 5003 are 3 ms apart and count as one move, while 12000 and 13000 do not. In the
    // last step 15000 and 15001 are close, but a stroke message in between breaks the pair, even
    // though its points are empty and it draws nothing.
    const Step steps[] = {
        {"a clear and the next board at once", {clear_at(5000), page_at(1, 5003)}, true},
        {"a clear alone", {clear_at(9000)}, false},
        {"a clear, and a board a second later", {clear_at(12000), page_at(1, 13000)}, false},
        {"a clear, then a stroke",
         {clear_at(15000), Envelope(CODE_DRAW, Object({{"points", ""}})), page_at(1, 15001)},
         false},
    };
    // Each step begins on whiteboard page 0 with exactly one stroke, whatever the step before left
    // there.
    for (const Step& step : steps) {
        boards->SetCurrentById("whiteboard");
        boards->GetCurrent()->SetCurrentPage(0);
        boards->GetCurrent()->ClearCurrentPageStrokes();
        boards->AddPageStroke("whiteboard", 0, stroke);
        for (const std::string& message : step.messages)
            Deliver(100, message);
        // Looks at page 0, the page left, even where the board has since moved to page 1.
        EXPECT_EQ(boards->Find("whiteboard")->HasPageStrokes(0), step.kept) << step.what;
    }
}

TEST_F(PraseMsgManagerTest, OpeningACoursewareMakesRoomOnATeachersBoard)
{
    Start(100, kRoleTeacher);
    test::OpenCourseware("cw-a", 2);
    // The selected courseware is the one that will be closed when room is needed.
    CoursewaresManager::GetInstance()->SetSelectedCoursewareId("cw-a");
    // Entering again, the teacher's side takes every courseware of the
    // board handed over: none is closed for the next.
    Deliver(300, Envelope(CODE_OPEN_DOC, "cw-h"));
    EXPECT_EQ(log_->Take(), QStringList{"preload cw-h 0"});
    // Forgets the request for cw-h so that the final check lists just the requests made under the
    // normal rules.
    requests_.clear();
    // Ends the hand-over. From here on, opening a courseware on the teacher's side must first make
    // room.
    model_.SetAwaitingBoard(false);
    // Whiteboard and one courseware open: the selected courseware goes.
    Deliver(300, Envelope(CODE_OPEN_DOC, "cw-b"));
    EXPECT_EQ(log_->Take(), (QStringList{"remove-courseware cw-a", "preload cw-b 0"}));
    // As many whiteboards open as boards allowed: the last whiteboard goes.
    CoursewaresManager::GetInstance()->SetMaxBoards(1);
    // With the limit at 1, the single whiteboard already reaches it, so its page 0 is given up
    // instead of a courseware.
    Deliver(300, Envelope(CODE_OPEN_DOC, "cw-c"));
    EXPECT_EQ(log_->Take(), (QStringList{"remove-whiteboard 0", "preload cw-c 0"}));
    // An open courseware is shown at its first page.
    Deliver(300, Envelope(CODE_OPEN_DOC, "cw-a"));
    EXPECT_EQ(log_->Take(), QStringList{"preload cw-a 0"});
    // cw-a could still be shown because the parser merely signals a removal, and nothing in this
    // test carries it out.
    EXPECT_EQ(CoursewaresManager::GetInstance()->GetCurrent()->GetId(), "cw-a");
    // cw-a is not in the list: a courseware that is already open needs no new image list.
    EXPECT_EQ(requests_, (QStringList{"cw-b", "cw-c"}));
}

// These states carry no version field, and the first gives its page as a number. They are
// delivered one after another to the same parser, so each check sees the board as the message
// before left it.
TEST_F(PraseMsgManagerTest, OlderBoardStatesFallBackToTheWhiteboard)
{
    Start(200, kRoleStudent);
    test::OpenCourseware("cw-o", 3);
    // A courseware that is open is shown at the page given.
    Deliver(
        100,
        Envelope(
            CODE_BOARD_SYNC,
            Object({{"boardId", "board0"}, {"coursewareId", "cw-o"}, {"pageNum", 2}, {"drawData", "[]"}})));
    EXPECT_EQ(CoursewaresManager::GetInstance()->GetCurrent()->GetId(), "cw-o");
    EXPECT_EQ(CoursewaresManager::GetInstance()->GetCurrent()->GetCurrentPage(), 2);
    EXPECT_TRUE(requests_.isEmpty());
    // One that is not open is asked for.
    Deliver(100, Envelope(CODE_BOARD_SYNC, Object({{"boardId", "board0"}, {"coursewareId", "cw-p"}})));
    // The whole list holds one id, so showing cw-o, which was open, asked for nothing.
    EXPECT_EQ(requests_, QStringList{"cw-p"});
    // Any other board, or none named: whiteboard page 0.
    Deliver(100, Envelope(CODE_BOARD_SYNC, Object({{"boardId", "board7"}, {"drawData", "[]"}})));
    EXPECT_EQ(CoursewaresManager::GetInstance()->GetCurrent()->GetId(), "whiteboard");
    // The log has been gathering since Start, so the three states delivered so far gave one
    // "loading off" between them.
    EXPECT_EQ(log_->Take(), QStringList{"loading off"});
    Deliver(100, Envelope(CODE_BOARD_SYNC, Object({{"drawData", "[]"}})));
    EXPECT_TRUE(log_->Take().isEmpty());
}

// The numbers come from peers, so they are limited before they reach the model. None of these
// messages gives a signal, which is why the checks read the model.
TEST_F(PraseMsgManagerTest, LessonTimeMessagesAreClamped)
{
    Start(200, kRoleStudent);
    model_.SetLessonSeconds(3600);
    model_.SetRemainingSeconds(600);
    // The extension is in minutes: 5 minutes are 300 seconds, added to both the length (3600 to
    // 3900) and the time left (600 to 900).
    Deliver(100, Envelope(CODE_DELAY_COURSE, Object({{"delayTime", 5}})));
    EXPECT_EQ(model_.GetLessonSeconds(), 3900);
    EXPECT_EQ(model_.GetRemainingSeconds(), 900);
    Deliver(100, Envelope(CODE_DELAY_COURSE, Object({{"delayTime", 1e12}})));
    // A single message can add no more than kMaxPeerDelayMinutes, however large its number; 1e12
    // minutes would not even fit in a 32-bit count of seconds.
    EXPECT_EQ(model_.GetRemainingSeconds(), 900 + kMaxPeerDelayMinutes * 60);

    Deliver(100, Envelope(CODE_RECORD_TIME, Object({{"duration", 60000}})));
    EXPECT_EQ(model_.GetElapsedMs(), 60000);
    Deliver(100, Envelope(CODE_RECORD_TIME, Object({{"duration", -1e300}})));
    // The negative duration is far outside a 64-bit integer, so it has to be limited while still a
    // floating-point value. It ends up as no time elapsed.
    EXPECT_EQ(model_.GetElapsedMs(), 0);

    Deliver(100, Envelope(CODE_AUTO_DELAY, Object({{"delayFlag", false}})));
    EXPECT_FALSE(model_.IsAutoDelayAllowed());

    // When the speaker changes to this member, the start is set to the current time, so the clock
    // is moved first to make that visible.
    now_ = 90000;
    Deliver(100, Envelope(CODE_SPEAKER_CHANGED, Object({{"uid", "200"}})));
    EXPECT_EQ(model_.GetStartMs(), 90000);
    EXPECT_TRUE(log_->Take().isEmpty());  // the new speaker is oneself
}

TEST_F(PraseMsgManagerTest, ATeacherIgnoresRecordTime)
{
    // On the teacher's side the start is not taken from a peer. The sender is the monitor, 300,
    // and the start set here must survive its duration message.
    Start(100, kRoleTeacher);
    model_.SetStartMs(1234);
    Deliver(300, Envelope(CODE_RECORD_TIME, Object({{"duration", 60000}})));
    EXPECT_EQ(model_.GetStartMs(), 1234);
}

TEST_F(PraseMsgManagerTest, RecordingFollowsTheSpeakerChanges)
{
    // The rows are read back by course name, so the test uses one of its own to keep other tests'
    // rows out.
    const std::string course = "course-rec-41";
    {
        Start(200, kRoleStudent, course);
        Deliver(100, Envelope(CODE_CLEAR_DRAW, "{}"));
        // Nothing is recorded before the first speaker change, although the clear itself was
        // handled.
        EXPECT_EQ(parser_->Recorder().RowsWritten(), 0);
        // Starts the recording but is not a row itself; the first row is the clear that follows.
        Deliver(100, Envelope(CODE_SPEAKER_CHANGED, Object({{"uid", "100"}})));
        Deliver(100, Envelope(CODE_CLEAR_DRAW, "{}"));
        Deliver(200, Envelope(CODE_GRANT_DRAW, ""));  // one's own too
        Deliver(100, Envelope(CODE_IM, "chat is not recorded"));
        // A long message is recorded once, joined.
        for (const std::string& piece : PiecesOf(CODE_13, std::string(20000, 'z')))
            Deliver(100, piece);
        // The three are the clear, the own grant and the long message, which counts once although
        // it came in several pieces. The chat line is not among them.
        EXPECT_EQ(parser_->Recorder().RowsWritten(), 3);
        // Recorded as the last message, "23", and then the recording stops. It comes from the own
        // uid, so the recorder must follow own messages that otherwise cause no action.
        Deliver(200, Envelope(CODE_SPEAKER_CHANGED, Object({{"uid", "200"}})));
        Deliver(100, Envelope(CODE_CLEAR_DRAW, "{}"));
        // Destroying the parser closes the recording, and only then are the rows read back.
        parser_.reset();
    }
    const std::vector<BoardMessage> rows = test::RecordedRows(course);
    std::vector<std::string> types;
    for (const BoardMessage& row : rows)
        types.push_back(row.msg_type);
    // The final row is the recording's own end mark. No second "08" follows the "23", so the clear
    // sent after the change to 200 was not recorded.
    ASSERT_EQ(types, (std::vector<std::string>{"08", "15", "13", "23", "MasterChanged"}));
    // The stored text is the joined envelope with its own code, not the pieces it travelled in.
    EXPECT_EQ(rows[2].data, Envelope(CODE_13, std::string(20000, 'z')));
}

// The payload readers that no code dispatches to, by their effects.
TEST_F(PraseMsgManagerTest, UndispatchedReadersActOnModelAndBoards)
{
    Start(200, kRoleStudent);
    CoursewaresManager* boards = CoursewaresManager::GetInstance();
    model_.SetBoardSize(800, 600);
    // The peer's board size, and the scale to it; nothing for an empty or
    // impossible size.
    parser_->PraseBoardSize(QString::fromStdString(Object({{"boardWidth", 1000}, {"boardHeight", 750}})));
    // The factors are the own size over the peer's: 800 / 1000 and 600 / 750, both 0.8.
    EXPECT_EQ(model_.GetPeerBoardWidth(), 1000);
    EXPECT_EQ(model_.GetPeerBoardHeight(), 750);
    EXPECT_FLOAT_EQ(model_.GetScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(model_.GetScaleY(), 0.8f);
    // An empty text, a width of 0 and text that is not JSON. After each the peer width and factor
    // must be those of the last good message, since a zero width could not be divided by.
    for (const QString& payload :
         {QString(), QString::fromStdString(Object({{"boardWidth", 0}, {"boardHeight", 750}})),
          QStringLiteral("not json")}) {
        parser_->PraseBoardSize(payload);
        EXPECT_EQ(model_.GetPeerBoardWidth(), 1000) << payload.toStdString();
        EXPECT_FLOAT_EQ(model_.GetScaleX(), 0.8f) << payload.toStdString();
    }

    // Announcing a page changes nothing.
    test::OpenCourseware("cw-r", 3);
    // The later counts are compared with this number, so the test does not depend on how the
    // helpers fill the registry.
    const int open = boards->GetOpenCount();
    parser_->PraseAddBoardPage(QString::fromStdString(Object({{"courseId", "cw-r"}, {"page", 2}})));
    EXPECT_EQ(boards->GetOpenCount(), open);
    EXPECT_EQ(boards->GetCurrentPageOf("cw-r"), 0);

    // The entry that was on the board when the parser was made (the
    // whiteboard) shows the page; the page's strokes are read for no
    // courseware, so none is kept.
    boards->SetCurrentById("cw-r");
    // cw-r is on the board and is also named in the payload, yet the whiteboard is the one that
    // turns to page 2: this reader works on the entry remembered from the parser's creation.
    parser_->PrasePageDrawDataV1(QString::fromStdString(
        Object({{"pageNum", 2}, {"drawData", OneStrokeDrawData()}, {"courseId", "cw-r"}})));
    EXPECT_EQ(boards->GetWhiteBoardCurrentPage(), 2);
    EXPECT_TRUE(boards->Find("whiteboard")->GetPageStrokes(2).empty());
    EXPECT_TRUE(boards->Find("cw-r")->GetPageStrokes(2).empty());
    EXPECT_EQ(boards->GetCurrent()->GetId(), "cw-r");
    parser_->PrasePageDrawDataV1(QString::fromStdString(Object({{"pageNum", 9}})));
    EXPECT_EQ(boards->GetWhiteBoardCurrentPage(), 2) << "a page the board lacks is not shown";

    // Closing: a courseware by its id (never the whiteboard's entry), a
    // whiteboard page of the open entry.
    struct Close {
        std::function<void(QString)> reader;
        QJsonObject payload;
        bool whiteboard_open, courseware_open;
        int open_count;
    };
    // The rows run in order on the same registry. The first two are refused and change nothing.
    // Closing cw-r takes the count down by one, and closing whiteboard page 0 takes it down by one
    // more, although the whiteboard entry itself stays registered.
    const Close closes[] = {
        {[&](QString p) { parser_->PraseRemoveCourseware(p); },
         {{"courseId", "whiteboard"}},
         true,
         true,
         open},
        {[&](QString p) { parser_->PraseRemoveBoardPage(p); },
         {{"courseId", "cw-x"}, {"page", 0}},
         true,
         true,
         open},
        {[&](QString p) { parser_->PraseRemoveCourseware(p); },
         {{"courseId", "cw-r"}},
         true,
         false,
         open - 1},
        {[&](QString p) { parser_->PraseRemoveBoardPage(p); },
         {{"courseId", "whiteboard"}, {"page", 0}},
         true,
         false,
         open - 2},
    };
    for (const Close& close : closes) {
        close.reader(QString::fromStdString(Object(close.payload)));
        const std::string what = QJsonDocument(close.payload).toJson(QJsonDocument::Compact).toStdString();
        EXPECT_EQ(boards->Contains("whiteboard"), close.whiteboard_open) << what;
        EXPECT_EQ(boards->Contains("cw-r"), close.courseware_open) << what;
        EXPECT_EQ(boards->GetOpenCount(), close.open_count) << what;
    }
    // Closing the courseware on show does not bring the whiteboard back by itself, so callers must
    // expect to find no current entry.
    EXPECT_EQ(boards->GetCurrent(), nullptr) << "the removed courseware was on the board";

    // Once the registry no longer holds the entry of the start, the page
    // is shown nowhere.
    boards->Reset();
    // The parser still remembers the entry it started with, which the registry has dropped. It
    // must find that out before using it, and must not put anything on the board.
    parser_->PrasePageDrawDataV1(QString::fromStdString(Object({{"pageNum", 1}})));
    EXPECT_EQ(boards->GetCurrent(), nullptr);

    // A direct call skips the envelope and the check that a request names its sender, and goes
    // straight to the signal.
    parser_->RequestBeSpeaker("201");
    EXPECT_EQ(log_->Take(), QStringList{"request 201"});
}

// The rows of messages handled while held are written a moment after the
// handler lets go, together with those that come meanwhile, in order and
// with the time each came; the parser's end writes what still waits.
TEST_F(PraseMsgManagerTest, HeldRecordingIsWrittenTogetherAMomentLater)
{
    const std::string course = "course-rec-held";
    {
        Start(200, kRoleStudent, course);
        // Without a speaker change the recording would not have started, and the counts below
        // would stay at 0.
        Deliver(100, Envelope(CODE_SPEAKER_CHANGED, Object({{"uid", "100"}})));
        for (const char* page : {"1", "2"}) {
            // Holding and letting go surround each message, as a handler would do. The payloads
            // "1" and "2" serve purely as marks to tell the rows apart later.
            parser_->HoldRecording();
            Deliver(100, Envelope(CODE_CLEAR_DRAW, page));
            parser_->WriteHeldRecording();
        }
        // Letting go only schedules the write, so neither row may be stored yet.
        EXPECT_EQ(parser_->Recorder().RowsWritten(), 0) << "written before the board is free";
        // The write comes later, so the test polls for it. Both rows come from separate holds but
        // are expected to arrive by then.
        ASSERT_TRUE(test::WaitUntil([&] { return parser_->Recorder().RowsWritten() == 2; }, 5000));
        parser_->HoldRecording();
        Deliver(100, Envelope(CODE_CLEAR_DRAW, "3"));
        parser_->WriteHeldRecording();
        // Destroys the parser before the delayed write for "3" has had its moment, so that row is
        // stored only if the parser's end writes what is waiting.
        parser_.reset();
    }
    std::vector<std::string> rows;
    // The end mark is compared by its type, as its data is of no interest here; the other rows are
    // compared by their full text.
    for (const BoardMessage& row : test::RecordedRows(course))
        rows.push_back(row.msg_type == "MasterChanged" ? row.msg_type : row.data);
    EXPECT_EQ(rows, (std::vector<std::string>{Envelope(CODE_CLEAR_DRAW, "1"), Envelope(CODE_CLEAR_DRAW, "2"),
                                              Envelope(CODE_CLEAR_DRAW, "3"), "MasterChanged"}));
}

TEST_F(PraseMsgManagerTest, FitBoardSizeKeepsWithinTheWhiteboard)
{
    // The whiteboard is opened at its default size, which the second case shows to be 1000 by 750.
    Start(100, kRoleTeacher);
    parser_->FitBoardSize(900, 600);
    EXPECT_EQ(model_.GetBoardWidth(), 900);
    EXPECT_EQ(model_.GetBoardHeight(), 600);
    // Larger than the whiteboard on both sides, so the size is cut back to 1000 by 750, while 900
    // by 600 above was taken as it is.
    parser_->FitBoardSize(2000, 1500);
    EXPECT_EQ(model_.GetBoardWidth(), 1000);
    EXPECT_EQ(model_.GetBoardHeight(), 750);
    // A width of 0 is refused, so the earlier size stays and the factor remains a usable 1.0.
    parser_->FitBoardSize(0, 10);
    EXPECT_EQ(model_.GetBoardWidth(), 1000);
    EXPECT_FLOAT_EQ(model_.GetScaleX(), 1.0f);
}

}  // namespace
}  // namespace velqo

namespace velqo {
namespace {

// Mutations of well-formed messages of every code, from every kind of
// sender, through the whole receiving side: nothing may crash, and what
// peers' numbers reach stays in range.
TEST_F(PraseMsgManagerTest, HostileInputNeverBreaksTheReceiver)
{
    Start(200, kRoleStudent);
    test::OpenCourseware("cw-h", 3);
    const QString draw_data = QStringLiteral(
        "[\"{\\\"points\\\": \\\"1,1,1|2,2,2|\\\", \\\"drawMode\\\": \\\"05\\\", "
        "\\\"size\\\": 12, \\\"text\\\": \\\"t\\\"}\"]");
    // All seeds are valid, so a changed copy is often still good enough to get past the envelope
    // and reach the readers behind it.
    const std::vector<std::string> seeds = {
        Envelope(CODE_DRAW, Object({{"points", "1,2,3|4,5,6|"},
                                    {"drawMode", "01"},
                                    {"boardWidth", 1000},
                                    {"boardHeight", 750},
                                    {"lineWidth", 3},
                                    {"courseId", "cw-h"},
                                    {"page", 1}})),
        Envelope(CODE_OPEN_DOC, "cw-h"),
        Envelope(CODE_PAGE_TURN, Object({{"courseId", "cw-h"},
                                         {"pageNum", 2},
                                         {"drawData", draw_data},
                                         {"boardWidth", 1000},
                                         {"boardHeight", 750}})),
        Envelope(CODE_BOARD_SYNC, Object({{"version", "2.0"},
                                          {"boardId", "board0"},
                                          {"coursewareId", "cw-h"},
                                          {"pageNum", "1"},
                                          {"boardWidth", "1000"},
                                          {"boardHeight", "750"},
                                          {"drawData", draw_data}})),
        Envelope(CODE_BOARD_SYNC, Object({{"boardId", "board1"}, {"drawData", draw_data}})),
        Envelope(CODE_DELAY_COURSE, Object({{"delayTime", 5}})),
        Envelope(CODE_RECORD_TIME, Object({{"duration", 1000}})),
        Envelope(CODE_SPEAKER_CHANGED, Object({{"uid", "100"}})),
        Envelope(CODE_CURRENT_SPEAKER, Object({{"uid", "100"}})),
        Envelope(CODE_LOCK_SCREEN, Object({{"filterhook", true}})),
        Envelope(CODE_SCROLL, Object({{"pos", 1}, {"max", 2}})),
        Envelope(CODE_AUTO_DELAY, Object({{"delayFlag", true}})),
        Envelope(CODE_DEVICE_INFO, Object({{"userid", "200"}})),
        Envelope(CODE_IM, "hi"),
    };
    std::vector<std::string> texts = seeds;
    for (const auto& piece : PiecesOf(CODE_13, std::string(12000, 'q')))
        texts.push_back(piece);
    // The teacher, the own account, the monitor, a parent and an account not on the roster, so
    // that both the accepting and the refusing paths are taken.
    const uint32_t senders[] = {100, 200, 300, 600, 999};
    // Values at the edges of what the readers convert: close to the largest double, negative,
    // zero, 2147483648 (one above the largest 32-bit int), and values of the wrong type.
    const char* values[] = {"1e308", "-1e308", "-1", "0",        "2147483648", "\"\"",
                            "null",  "[]",     "{}", "\"../x\"", "true"};
    // A fixed start makes each run produce the same 1500 messages, so a failure can be repeated.
    uint32_t seed = 41;
    // Unsigned arithmetic wraps by definition, so the multiplication may overflow. The lowest 8
    // bits are dropped because they vary least in this kind of generator. The bound must not be 0,
    // as it is used for the remainder.
    auto next = [&seed](uint32_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    for (int round = 0; round < 1500; ++round) {
        // Copied from the unchanged texts each round, so mutations do not pile up from one round
        // to the next.
        std::string text = texts[next(static_cast<uint32_t>(texts.size()))];
        switch (next(4)) {
            case 0:  // a byte changed
                // An empty text would make the bound 0 and give no byte to change.
                if (!text.empty())
                    text[next(static_cast<uint32_t>(text.size()))] = static_cast<char>(next(256));
                break;
            case 1:  // cut short
                // The added 1 keeps the bound above 0 and lets the result have any length from
                // empty to uncut.
                text.resize(next(static_cast<uint32_t>(text.size() + 1)));
                break;
            case 2: {  // a number or value replaced inside the payload
                // The envelope's own colons are followed by no space, so this pattern is found
                // inside the payload. The search starts at a random place and may find nothing,
                // which leaves the text as it was.
                const size_t colon = text.find(": ", next(static_cast<uint32_t>(text.size())));
                if (colon != std::string::npos) {
                    // A number ends at a comma, a backslash or a brace, so in "pageNum": 2 the 2
                    // is cut out and replaced. A string value starts with a backslash in the
                    // escaped payload; there nothing is cut, and the new value lands in front of
                    // it.
                    const size_t end = text.find_first_of(",\\}", colon + 2);
                    text.replace(colon + 2, end == std::string::npos ? 0 : end - colon - 2, values[next(11)]);
                }
                break;
            }
            // About a quarter of the messages go through unchanged, so the model and boards keep
            // moving between the damaged ones.
            default:
                break;
        }
        // About one message in eight comes from another channel.
        Deliver(senders[next(5)], text, next(8) == 0 ? "elsewhere" : kLessonChannel);
        // Checked after each message and asserted, so the run stops at the first one that breaks a
        // limit. Pieces that never become complete must not pile up beyond this size.
        ASSERT_LE(parser_->Reassembler().PendingBytes(), FragmentReassembler::Limits().max_pending_bytes);
        // Later strokes are scaled by these factors, and the sending side divides by them, so a
        // zero, an infinity or a NaN would spoil coordinates long after the message that caused
        // it.
        ASSERT_TRUE(std::isfinite(model_.GetScaleX()) && model_.GetScaleX() > 0);
        ASSERT_TRUE(std::isfinite(model_.GetScaleY()) && model_.GetScaleY() > 0);
        ASSERT_LE(model_.GetPeerBoardWidth(), kMaxPeerBoardSide);
        ASSERT_GE(model_.GetPeerBoardWidth(), 0);
    }
    // The signals are discarded: this test judges the state that is left, not what was announced.
    log_->Take();
}

}  // namespace
}  // namespace velqo

namespace velqo {
namespace {

// The codes a rule table has rows for, in its order.
// What a student's own account can send at the teacher: none of the
// lesson's controls acts, and the lesson's state stays as it was.
TEST_F(PraseMsgManagerTest, AStudentDrivesNothingOfTheTeachersLesson)
{
    // The receiver is the teacher, and the student 200 sends each message without the speaker's
    // role or the drawing grant.
    Start(100, kRoleTeacher);
    // The teacher has worked its board: no board is awaited.
    model_.SetAwaitingBoard(false);
    test::OpenCourseware("cw-s", 3);
    // The values from here to the speaker are chosen so that a message getting through would
    // change them: the flag is true where the student sends false, and the start of 1234 would
    // move with a duration.
    model_.SetLessonSeconds(3600);
    model_.SetRemainingSeconds(1800);
    model_.SetStartMs(1234);
    model_.SetAutoDelayAllowed(true);
    // The teacher speaks, so the student cannot gain any right from being the speaker.
    model_.SetSpeaker(100, true);
    const QString draw_data = QStringLiteral("[]");
    const std::vector<std::pair<std::string, std::string>> messages = {
        {CODE_CLEAR_DRAW, Object({{"time", 1}})},
        {CODE_GRANT_DRAW, ""},
        {CODE_REVOKE_DRAW, ""},
        {CODE_SPEAKER_REQUEST, "200"},
        {CODE_SPEAKER_ACCEPT, "200"},
        {CODE_SPEAKER_REFUSE, "200"},
        {CODE_DELAY_COURSE, Object({{"delayTime", 240}})},
        {CODE_SPEAKER_CHANGED, Object({{"uid", "200"}, {"role", "0"}})},
        {CODE_RECORD_TIME, Object({{"duration", 60000}})},
        {CODE_CURRENT_SPEAKER, Object({{"uid", "200"}, {"role", "0"}})},
        {CODE_LOCK_SCREEN, Object({{"filterhook", true}})},
        {CODE_AUTO_DELAY, Object({{"delayFlag", false}})},
        {CODE_GET_SYSTEM_INFO, "{\"userid\":\"100\"}"},
        {CODE_GET_DEVICE_INFO, "{\"userid\":\"100\"}"},
        {CODE_DEVICE_INFO, Object({{"userid", "100"}})},
        {CODE_DRAW, Object({{"points", "1,2,3|4,5,6|"}, {"drawMode", "01"}, {"courseId", "whiteboard"}})},
        {CODE_OPEN_DOC, "cw-s"},
        {CODE_PAGE_TURN, Object({{"courseId", "cw-s"}, {"pageNum", 2}, {"drawData", draw_data}})},
        {CODE_BOARD_SYNC, Object({{"boardId", "board1"}, {"drawData", draw_data}})},
        {CODE_LINE, Object({{"time", 1}})},
        {CODE_13, "x"},
        {"unknown", ""},
    };
    // Remembered before the first message, because several of them try to open or show something
    // else.
    const std::string shown = CoursewaresManager::GetInstance()->GetCurrent()->GetId();
    for (const auto& [code, payload] : messages) {
        Deliver(200, Envelope(code, payload));
        // Emptied after each message, so a failure names the code that caused it.
        EXPECT_TRUE(log_->Take().isEmpty()) << code;
    }
    // A silent log is not enough: the extension, the recorded time and the automatic delay change
    // the model without a signal, so the state is checked too.
    EXPECT_EQ(model_.GetLessonSeconds(), 3600);
    EXPECT_EQ(model_.GetRemainingSeconds(), 1800);
    EXPECT_EQ(model_.GetStartMs(), 1234);
    EXPECT_TRUE(model_.IsAutoDelayAllowed());
    EXPECT_FALSE(model_.IsDrawAuthorized());
    EXPECT_EQ(model_.GetSpeakerUid(), 100u);
    EXPECT_EQ(CoursewaresManager::GetInstance()->GetCurrent()->GetId(), shown);
    EXPECT_TRUE(requests_.isEmpty());
}

// Who may clear the board, grant drawing and answer a speaker request,
// at the moment the message arrives.
TEST_F(PraseMsgManagerTest, RightsFollowTheMomentsRolesAndGrant)
{
    Start(100, kRoleTeacher);
    // The hand-over is switched off at first, because a side awaiting its board accepts more from
    // a student. A later step switches it on again.
    model_.SetAwaitingBoard(false);
    model_.AddUser(400, "head", kRoleHeadTeacher);
    const std::string clear = Envelope(CODE_CLEAR_DRAW, Object({{"time", 1}}));
    const std::string board = Envelope(CODE_BOARD_SYNC, Object({{"boardId", "board0"}, {"drawData", "[]"}}));
    const std::string page =
        Envelope(CODE_PAGE_TURN, Object({{"courseId", "whiteboard"}, {"pageNum", 1}, {"drawData", "[]"}}));
    // Unlike the plain board state above, this one has a version and the drawing grant in
    // authDraw, so one message both shows the page and gives the right to draw.
    const std::string granted_board = Envelope(CODE_BOARD_SYNC, Object({{"version", "2.0"},
                                                                        {"boardId", "board1"},
                                                                        {"pageNum", "0"},
                                                                        {"authDraw", true},
                                                                        {"drawData", "[]"}}));
    // The before function runs just ahead of the delivery and changes the speaker, the boards or
    // the awaiting state on the teacher's side.
    struct Step {
        const char* what;
        std::function<void()> before;
        uint32_t sender;
        std::string text;
        QStringList seen;
    };
    // The order matters, as each step inherits the state of those before it. The same clear from
    // student 200 is refused, passes after the monitor's grant, is refused after the revocation,
    // and passes again once 200 is the speaker. What counts is the state on arrival, not anything
    // in the message.
    const Step steps[] = {
        {"a student without the grant", [] {}, 200, clear, {}},
        {"the monitor grants", [] {}, 300, Envelope(CODE_GRANT_DRAW, ""), {"draw-auth on"}},
        {"a granted student clears", [] {}, 200, clear, {"clear"}},
        {"a parent never", [] {}, 600, clear, {}},
        {"an account not on the roster never", [] {}, 999, clear, {}},
        {"a parent cannot revoke", [] {}, 600, Envelope(CODE_REVOKE_DRAW, ""), {}},
        {"the monitor revokes", [] {}, 300, Envelope(CODE_REVOKE_DRAW, ""), {"draw-auth off"}},
        {"the student again without it", [] {}, 200, clear, {}},
        {"the speaking student", [this] { model_.SetSpeaker(200, true); }, 200, clear, {"clear"}},
        {"the speaker names itself",
         [] {},
         200,
         Envelope(CODE_CURRENT_SPEAKER, Object({{"uid", "200"}})),
         {"current-master 200"}},
        {"no longer speaking", [this] { model_.SetSpeaker(100, true); }, 200, clear, {}},
        {"the monitor answers no request", [] {}, 300, Envelope(CODE_SPEAKER_ACCEPT, "x"), {}},
        {"a head teacher answers one", [] {}, 400, Envelope(CODE_SPEAKER_ACCEPT, "x"), {"accept x"}},
        // A teacher entering again speaks at once, its boards blank: the
        // student who stayed hands it the board.
        {"a student's board to a blank side while the teacher speaks", [] {}, 200, board, {"loading off"}},
        {"a student's board over a courseware while the teacher speaks",
         [] { test::OpenCourseware("cw-r", 2); },
         200,
         board,
         {}},
        // A member who stayed hands its board to one entering again.
        {"a student's board while nobody speaks",
         [this] { model_.SetSpeaker(100, false); },
         200,
         board,
         {"loading off"}},
        {"a parent's board never", [] {}, 600, board, {}},
        {"a student's page while the teacher speaks",
         [this] { model_.SetSpeaker(100, true); },
         200,
         page,
         {}},
        // Entering again, the teacher's side awaits the board: the student
        // who stayed hands over its pages, and its shown page with the
        // grant, which ends the hand-over.
        {"a student's page to a side awaiting the board",
         [this] { model_.SetAwaitingBoard(true); },
         200,
         page,
         {"white-board 1", "preload whiteboard 1"}},
        {"the shown page with the grant",
         [] {},
         200,
         granted_board,
         {"loading off", "white-board 0", "draw-auth on"}},
        {"a student's page once the board came", [this] { model_.SetDrawAuthorized(false); }, 200, page, {}},
    };
    for (const Step& step : steps) {
        step.before();
        Deliver(step.sender, step.text);
        // Take also empties the log, so a signal left over from one step cannot satisfy the next.
        EXPECT_EQ(log_->Take(), step.seen) << step.what;
    }
    // A teacher's request naming itself is asked on a staff member's side.
    Start(400, kRoleHeadTeacher);
    // The request names its own sender, without which it would be dropped on any side.
    Deliver(100, Envelope(CODE_SPEAKER_REQUEST, "100"));
    EXPECT_EQ(log_->Take(), QStringList{"request 100"});
}

TEST_F(PraseMsgManagerTest, TenThousandExtensionsStayWithinADay)
{
    Start(200, kRoleStudent);
    model_.SetLessonSeconds(3600);
    model_.SetRemainingSeconds(1800);
    // 240 minutes are 14400 seconds, so six messages already ask for a full day. All ten thousand
    // together ask for 144,000,000 seconds.
    const std::string extend = Envelope(CODE_DELAY_COURSE, Object({{"delayTime", 240}}));
    for (int i = 0; i < 10000; ++i)
        Deliver(100, extend);
    // The limit applies to the sum of the extensions, not to a single message, and holds for the
    // lesson's length and the time left alike.
    EXPECT_EQ(model_.GetLessonSeconds(), 3600 + ClassroomModel::kMaxExtensionSeconds);
    EXPECT_EQ(model_.GetRemainingSeconds(), 1800 + ClassroomModel::kMaxExtensionSeconds);
    // 1800 seconds left plus a day of 86400 is 88200 seconds, which is 24 hours and 30 minutes.
    // The hours run past 24 without turning into days.
    EXPECT_EQ(ClassroomTime::FormatSeconds(model_.GetRemainingSeconds()), "24:30:00");
}

// A chat line is labelled by the roster role of its vouched sender, and a
// line longer than a member may send is not shown.
TEST_F(PraseMsgManagerTest, ChatLabelsComeFromTheRosterNotThePayload)
{
    Start(100, kRoleTeacher);
    // The student 200 claims role 0, which is the teacher's.
    const QJsonObject claims_teacher{{"msg", "我是老师"}, {"role", 0}, {"time", 1700000000}};
    Deliver(200, Envelope(CODE_IM, Object(claims_teacher)));
    QJsonObject as_student = claims_teacher;
    // The expected text is the same payload with just the role replaced, so the message and the
    // time must come through untouched.
    as_student.insert("role", kRoleStudent);
    EXPECT_EQ(log_->Take(), QStringList{"chat 200 " + QString::fromStdString(Object(as_student))});
    Deliver(999, Envelope(CODE_IM, Object(claims_teacher)));
    EXPECT_TRUE(log_->Take().isEmpty()) << "an account not on the roster";

    // The message text alone is as long as the limit, so the JSON around it takes the payload
    // over.
    const QJsonObject huge{{"msg", QString(PraseMsgManager::kMaxChatBytes, QLatin1Char('x'))}, {"role", 1}};
    // Sent through the real sending side, so a line too long for one envelope comes in pieces and
    // is still refused after joining.
    for (const std::string& piece : PiecesOf(CODE_IM, Object(huge)))
        Deliver(200, piece);
    EXPECT_TRUE(log_->Take().isEmpty());
}

// The board recording never stores a message over the signalling cap,
// joined from pieces or not.
TEST_F(PraseMsgManagerTest, TheRecordingStoresNothingOverTheCap)
{
    const std::string course = "course-cap-41";
    {
        Start(200, kRoleStudent, course);
        Deliver(100, Envelope(CODE_SPEAKER_CHANGED, Object({{"uid", "100"}})));
        // 102400 bytes in total against a cap of 65536. The pieces are small one by one, so the
        // cap has to be applied to the message as a whole.
        for (const std::string& piece : PiecesOf(CODE_13, std::string(100 * 1024, 'z')))
            Deliver(100, piece);
        // The same rule for a text that arrives in one go, without any joining.
        Deliver(100, Envelope(CODE_13, std::string(200 * 1024, 'y')));
        // An ordinary message last, to show that the recording carries on after the two it left
        // out.
        Deliver(100, Envelope(CODE_CLEAR_DRAW, "{}"));
        parser_.reset();
    }
    std::vector<std::string> types;
    for (const BoardMessage& row : test::RecordedRows(course)) {
        types.push_back(row.msg_type);
        // 64 * 1024 is 65536 bytes, and the limit is on the stored envelope text, not just its
        // payload.
        EXPECT_LE(row.data.size(), 64u * 1024u);
    }
    // Neither "13" appears, not even cut short: an oversized message is left out completely.
    EXPECT_EQ(types, (std::vector<std::string>{"08", "MasterChanged"}));
}

}  // namespace
}  // namespace velqo
